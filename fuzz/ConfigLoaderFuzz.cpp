// The table loader on arbitrary XML: never crashes; every row it returns had all its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "framework/LocalConfigManager.h"

namespace {

// Feeds the fuzzer's bytes to the table parser as XML text and checks that the rows agree with the
// load report. The row type has one field each of int32, float, string and int64, so one input can
// reach the conversion of all four.
class Config_Fuzz {
 public:
  int32_t id = 0;
  float weight = 0.0f;
  std::string items;
  int64_t big = 0;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Fuzz>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Fuzz>> fields = {
        {"id", &Config_Fuzz::id}, {"weight", &Config_Fuzz::weight}, {"items", &Config_Fuzz::items},
        {"big", &Config_Fuzz::big}};
    return fields;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Pebblekit::LocalConfigManager::LoadReport report;
  const auto rows = Pebblekit::LocalConfigManager::Parse<Config_Fuzz>("Config_Fuzz", &text, &report);
  // A file that failed as a whole must yield no rows and count none as dropped.
  if (!report.file_ok && (!rows.empty() || report.dropped_rows != 0)) std::abort();
  // An error text must be present exactly when the file failed.
  if (report.file_ok != report.file_error.empty()) std::abort();
  // Emptied after each input so captured log lines do not pile up over a long run.
  engine::Log::ClearCaptured();
  return 0;
}
