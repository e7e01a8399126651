/*
 * Feeds awkward byte strings to the analytics file and the attribution data, then reads the file
 * back as JSON to see that every line still parses.
 */
#include "platform/AnalyticsFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DesktopAttribution.h"

namespace fs = std::filesystem;

namespace {

std::vector<nlohmann::json> Lines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

}  // namespace

// Keys and ids come from settings and the environment, where any bytes can stand.
TEST(AnalyticsFileTest, TextThatIsNotUtf8IsWrittenReplacedNeverThrown) {
  const fs::path dir = fs::temp_directory_path() / ("delvora-analytics-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A pair of invalid bytes, a sequence cut short, an encoded surrogate, and an embedded NUL,
  // whose explicit length of 5 keeps the text from ending at the NUL.
  const std::string bad[] = {"\xff\xfe", "a\xc3", "\xed\xa0\x80 surrogate", std::string("nul\0x", 5)};
  for (const std::string& text : bad) {
    AnalyticsFile file(dir);
    file.Start(text, text);
    EXPECT_NO_THROW(file.Event(text));
    EXPECT_NO_THROW(file.SetLevel(3));
    EXPECT_NO_THROW(nlohmann::json::parse(DesktopAttribution::ConversionData("non-organic", text)));
  }
  const auto lines = Lines(dir / "analytics.jsonl");
  // Each new AnalyticsFile appends to the same file, and Start adds no line, leaving one for Event
  // and one for SetLevel per text.
  ASSERT_EQ(lines.size(), 2 * std::size(bad));
  EXPECT_EQ(lines[0]["key"], "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(lines[0]["event"], "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(lines[1]["level"], 3);
  fs::remove_all(dir);
}
