/*
 * Each logged line is appended to an in-memory list and then handed to an spdlog logger, which
 * writes to stderr from the start and also to a rotating file once one has been opened. The state
 * is a single object built on first use, so logging needs no setup call. Writing a line, adding
 * the file sink and searching the captured lines take the same mutex.
 */
#include "engine/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
  std::vector<Log::Line> captured;
  bool console_on = true;

  LogState() {
    console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    logger = std::make_shared<spdlog::logger>("delvora", console);
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    // Errors reach the sinks' output at once; info lines may stay buffered until a later flush.
    logger->flush_on(spdlog::level::warn);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

// The trim comes before the append: at 20001 held lines the oldest 10000 go, and the new one makes
// 10002.
void Write(Log::Level level, std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Captured lines are only for tests; keep the buffer bounded for long soak runs.
  if (s.captured.size() > 20000) s.captured.erase(s.captured.begin(), s.captured.begin() + 10000);
  s.captured.push_back({level, std::string(line)});
  s.logger->log(level == Log::Level::ERROR ? spdlog::level::err : spdlog::level::info, line);
}

}  // namespace

void Log::OpenFile(const std::string& dir) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  try {
    // The file rotates at 1 MiB (1 << 20 bytes), keeping up to three older files. The constructor
    // throws when the file cannot be opened, and logging then goes on with the sinks it already
    // has.
    auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(dir + "/delvora.log", 1 << 20, 3);
    s.logger->sinks().push_back(file);
  } catch (const spdlog::spdlog_ex& e) {
    // Goes straight to the logger because the mutex is already held: Write would lock it again and
    // deadlock. The line is therefore not captured.
    s.logger->error("cannot open the log file in {}: {}", dir, e.what());
  }
}

void Log::SetConsole(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.console_on = on;
  // Only this sink's level changes, so the file and the captured lines still get everything.
  s.console->set_level(on ? spdlog::level::trace : spdlog::level::off);
}

void Log::Info(std::string_view line) { Write(Level::INFO, line); }
void Log::Error(std::string_view line) { Write(Level::ERROR, line); }

const std::vector<Log::Line>& Log::Captured() { return State().captured; }

void Log::ClearCaptured() {
  std::lock_guard lock(State().mutex);
  State().captured.clear();
}

bool Log::HasCaptured(std::string_view needle, Level level) {
  std::lock_guard lock(State().mutex);
  for (const auto& l : State().captured)
    if (l.level == level && l.text.find(needle) != std::string::npos) return true;
  return false;
}

int Log::CountErrors() {
  std::lock_guard lock(State().mutex);
  int n = 0;
  for (const auto& l : State().captured) n += l.level == Level::ERROR;
  return n;
}

}  // namespace engine
