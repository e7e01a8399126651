/*
 * Checks how command-line arguments become a number of frames to run and the choice to play a
 * recording.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Takes the arguments by value because argv needs writable strings that outlive the Parse call.
// The program name goes in before any pointer is taken, since inserting moves the strings.
std::optional<CommandLine> Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "delvora");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return CommandLine::Parse(int(argv.size()), argv.data()).line;
}

// --seconds counts steps of game time: a whole number of seconds is exactly that many steps,
// a part of a step is one more.
TEST(CommandLineTest, FramesToRunFromFramesOrSecondsOfGameTime) {
  struct Case {
    std::vector<std::string> args;
    std::optional<long long> frames;
  };
  // At 60 steps a second, 0.01 seconds is 0.6 of a step and rounds up to 1. Without either option
  // there is no limit, not zero.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--frames", "7"}, 7},
      {{"--seconds", "1"}, 60},
      {{"--seconds", "10"}, 600},
      {{"--seconds", "0.5"}, 30},
      {{"--seconds", "0.01"}, 1},
      {{"--seconds", "1000000"}, 60'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "none" : c.args[0] + " " + c.args[1]);
    const auto line = Parse(c.args);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->FramesToRun(), c.frames);
  }
}

TEST(CommandLineTest, PlaysARecordingWithReplayLastOrAFile) {
  EXPECT_FALSE(Parse({})->PlaysRecording());
  EXPECT_FALSE(Parse({"--auto-digs", "2"})->PlaysRecording());
  EXPECT_TRUE(Parse({"--replay-last"})->PlaysRecording());
  EXPECT_TRUE(Parse({"--replay-file", "dig.json"})->PlaysRecording());
}

}  // namespace
