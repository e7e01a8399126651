#pragma once

#include <spdlog/fmt/fmt.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's log: information and error levels, console plus a file in the data dir.
class Log {
 public:
  enum class Level { INFO, ERROR };

  // Adds the rotating file sink under dir ("delvora.log"). Safe to call once the data dir exists.
  static void OpenFile(const std::string& dir);
  // Console output off (tests, benchmarks); captured lines are still kept.
  static void SetConsole(bool on);

  static void Info(std::string_view line);
  static void Error(std::string_view line);

  template <typename... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Info(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Error(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
  }

  struct Line {
    Level level;
    std::string text;
  };
  // Tests: every line since the last ClearCaptured.
  static const std::vector<Line>& Captured();
  static void ClearCaptured();
  static bool HasCaptured(std::string_view needle, Level level);
  static int CountErrors();
};

}  // namespace engine
