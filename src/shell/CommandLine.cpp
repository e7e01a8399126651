/*
 * Turns argv into checked options. Parse binds each option to a field of CommandLine or of its
 * start options, with validators that look at the value's text: an empty string from a validator
 * accepts it, anything else is the message that refuses it. Once CLI11 is done, Parse makes the
 * remaining checks by hand, on the window size and the screenshot's extension. The result carries
 * either the options with exit code 0, or no options and the code to stop with. FramesToRun then
 * works out a frame count from the parsed fields.
 */
#include "shell/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "engine/App.h"

namespace {

// Option values are checked as text, before CLI11 converts them, so every message stays short.
CLI::Validator Text() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        if (v.empty()) return "needs a value";
        // An option whose value was left out takes the next argument as its value, so "--data-dir
        // --headless" would name a folder "--headless". Dashes further into a value are fine, as
        // the search is held to position 0.
        if (v.rfind("--", 0) == 0) return "needs a value before " + v;
        return "";
      },
      "TEXT");
}

CLI::Validator Whole(unsigned long long lo, unsigned long long hi) {
  return CLI::Validator(
      [lo, hi](std::string& v) -> std::string {
        unsigned long long n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // from_chars takes no sign and no leading space, and sets ec when the number does not fit.
        // The end test refuses trailing text: "12x" reads as 12 but stops at the x. Both bounds
        // are included.
        if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi)
          return "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" +
                 v.substr(0, 40) + "\"";
        return "";
      },
      "N");
}

// The message in Seconds spells this bound out as 1000000, so the two have to change together.
constexpr double kMaxSeconds = 1e6;

CLI::Validator Seconds() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        char* end = nullptr;
        const double d = v.empty() ? 0 : std::strtod(v.c_str(), &end);
        // strtod also reads "inf" and "nan", and nan would slip through both comparisons, hence
        // isfinite. The end test refuses text after the number, as in "5s".
        if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(d) || d <= 0 || d > kMaxSeconds)
          return "expected a number of seconds above 0 and at most 1000000, got \"" + v.substr(0, 40) + "\"";
        return "";
      },
      "S");
}

// A scene is named, not pathed: a plain name of a file in the assets' scenes folder.
CLI::Validator SceneName() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        // Neither a dot nor a slash is in the list, so a path such as "../x" or a name with an
        // extension is refused.
        if (v.empty() || v.size() > 64 ||
            v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") != std::string::npos)
          return "expected the name of a scene in the assets' scenes folder (letters, digits, _ and -), got \"" +
                 v.substr(0, 40) + "\"";
        return "";
      },
      "NAME");
}

CommandLine::Parsed Usage(const std::string& message) {
  std::fprintf(stderr, "delvora: %s (see --help)\n", message.c_str());
  return {std::nullopt, 2};
}

}  // namespace

CommandLine::Parsed CommandLine::Parse(int argc, char** argv) {
  CommandLine o;
  // CLI11 keeps references to the variables bound below and fills them during parse, so o and
  // window must outlive that call. s is an alias into o, so what lands there leaves with o.
  StartUp::Options& s = o.start;
  std::string window;
  CLI::App cli{"Delvora: dig for treasure.", "delvora"};
  cli.set_version_flag("--version", "delvora " DELVORA_VERSION);
  cli.add_option("--data-dir", o.data_dir, "Folder for the save, the log and analytics (default: the per-user data dir)")
      ->check(Text());
  cli.add_option("--assets", o.assets, "Read the packaged resources from this folder")
      ->check(Text())
      ->check(CLI::ExistingDirectory);
  cli.add_option("--window", window, "Window size, WxH (default 540x960)")->check(Text());
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
  cli.add_option("--ads", s.ads, "Ads simulator: interactive, fill, no-fill or silent")
      ->check(Text())
      ->check(CLI::IsMember({"interactive", "fill", "no-fill", "silent"}));
  cli.add_option("--install-source", s.install_source, "Reported install source: organic or non-organic")
      ->check(Text())
      ->check(CLI::IsMember({"organic", "non-organic"}));
  cli.add_option("--seed", s.seed, "Seed of the random source")->check(Whole(0, UINT64_MAX));
  cli.add_flag("--headless", s.headless, "No window, no audio device; frames run back to back");
  // The upper bound also keeps the value within the int that frames holds.
  auto* frames = cli.add_option("--frames", o.frames, "Run this many frames, then exit")->check(Whole(1, 1'000'000'000));
  auto* seconds = cli.add_option("--seconds", o.seconds, "Run this many seconds of game time, then exit")
                      ->check(Seconds());
  // Both options set the length of the run and FramesToRun looks at frames first, so without this
  // a --seconds given beside --frames would be ignored.
  frames->excludes(seconds);
  cli.add_option("--auto-digs", s.auto_digs, "Play this many automatic digs and print a summary of each")
      ->check(Whole(0, 1'000'000));
  cli.add_option("--screenshot", s.screenshot, "Write the last frame to this PNG file before exiting")->check(Text());
  cli.add_option("--language", s.language, "Show the game in this language and keep it: en or zh")
      ->check(Text())
      ->check(CLI::IsMember({"en", "zh"}));
  auto* replay_last = cli.add_flag("--replay-last", s.replay_last,
                                   "Play the last dig again, frame for frame, and check it ends as it did (exit 1 if not)");
  cli.add_option("--replay-file", s.replay_file, "Play the dig recorded in this file again, as --replay-last")
      ->check(Text())
      ->excludes(replay_last);
  cli.add_option("--frame-stats", s.frame_stats, "At exit, write the run's frame-time figures to this JSON file")
      ->check(Text());
  cli.add_option("--raster-cache", o.raster_cache,
                 "Keep rasterised sprites in this folder (default: the per-user cache dir; \"none\" for no cache)")
      ->check(Text());
  cli.add_option("--scene", s.scene, "Start in this scene of assets/scenes instead of the gate (e.g. gallery)")
      ->check(SceneName());
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive as a ParseError too, with exit code 0, and cli.exit prints their
    // text. Real errors get one line on stderr and code 2, whatever code CLI11 has for them.
    if (e.get_exit_code() == 0) return {std::nullopt, cli.exit(e)};
    std::fprintf(stderr, "delvora: %s (see --help)\n", e.what());
    return {std::nullopt, 2};
  }

  if (!window.empty()) {
    std::smatch m;
    // The whole text has to match, and at most five digits a side keep stoi in range. "540x960"
    // gives 540 and 960; "20x960" matches here but is refused by the size test below.
    if (!std::regex_match(window, m, std::regex(R"((\d{2,5})x(\d{2,5}))")))
      return Usage("--window: expected WxH, for example 540x960, got \"" + window + "\"");
    o.width = std::stoi(m[1]);
    o.height = std::stoi(m[2]);
    if (*o.width < 64 || *o.height < 64 || *o.width > 16384 || *o.height > 16384)
      return Usage("--window: each side must be between 64 and 16384 pixels");
  }
  // The comparison minds case, so "shot.PNG" is refused.
  if (!s.screenshot.empty() && std::filesystem::path(s.screenshot).extension() != ".png")
    return Usage("--screenshot: the file must end in .png");
  return {std::move(o), 0};
}

std::optional<long long> CommandLine::FramesToRun() const {
  if (frames) return *frames;
  // Counted in whole steps per second: the float step's error would cost a long run frames.
  if (seconds) {
    const double per_second = std::round(1.0 / engine::App::kStep);
    // Part of a frame counts as a whole one, while the small subtraction absorbs floating-point
    // noise: a product of 6.5 gives 7 frames, but 6.0000000001 still gives 6.
    return static_cast<long long>(std::ceil(*seconds * per_second - 1e-6));
  }
  return std::nullopt;
}
