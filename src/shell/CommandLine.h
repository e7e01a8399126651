#pragma once

#include <optional>
#include <string>

#include "start/StartUp.h"

// The program's command line (a page's query in the browser), parsed and checked before anything
// starts.
struct CommandLine {
  StartUp::Options start;
  std::string data_dir, assets;
  // --window, when given.
  std::optional<int> width, height;
  bool fullscreen = false;
  std::optional<int> frames;
  std::optional<double> seconds;
  std::string raster_cache;

  // The frames --frames or --seconds of game time ask for; none: the run goes on until it quits.
  std::optional<long long> FramesToRun() const;
  // A run that plays a recording (--replay-last, --replay-file) and writes nothing to the save.
  bool PlaysRecording() const { return start.replay_last || !start.replay_file.empty(); }

  // The options, or the exit code to stop with (0 after --help or --version, 2 with a message
  // on stderr for a bad argument).
  struct Parsed;
  static Parsed Parse(int argc, char** argv);
};

struct CommandLine::Parsed {
  std::optional<CommandLine> line;
  int exit_code = 0;
};
