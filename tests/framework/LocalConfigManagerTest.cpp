/*
 * Checks how LocalConfigManager turns an XML table into row objects, using a small row class that
 * lists its attributes in Fields. A row is a direct child of the root whose element name equals
 * the simple name of the class. Errors have two levels: a bad attribute drops its own row, and a
 * broken or absent file gives no rows at all. Both are seen through the captured log and the
 * LoadReport, so the log is cleared before each test and again inside loops that compare it.
 */
#include "framework/LocalConfigManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"

using Pebblekit::LocalConfigManager;

namespace fixture {

// A row class with one member for each supported field type. It sits in a named namespace so that
// the tests also show the qualifier being cut from the type name to get the element and file name.
class Config_Sample {
 public:
  int32_t id = 0;
  float scale = 0.0f;
  std::string label;
  int64_t big = 0;

  // Pairs an attribute name with a pointer to the member it fills; the member's type decides how
  // the text is parsed. The list is built on the first call and then shared.
  static const std::vector<LocalConfigManager::Field<Config_Sample>>& Fields() {
    static const std::vector<LocalConfigManager::Field<Config_Sample>> fields = {
        {"id", &Config_Sample::id}, {"scale", &Config_Sample::scale}, {"label", &Config_Sample::label},
        {"big", &Config_Sample::big}};
    return fields;
  }
};

}  // namespace fixture

using fixture::Config_Sample;

namespace {

class LocalConfigManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::Log::ClearCaptured();
  }

  // Passes the address of the text, because Parse takes a pointer and treats null as a missing
  // file.
  std::vector<Config_Sample> Parse(const std::string& text, LocalConfigManager::LoadReport* report = nullptr) {
    return LocalConfigManager::Parse<Config_Sample>("Config_Sample", &text, report);
  }

  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& line : engine::Log::Captured()) {
      if (line.level == engine::Log::Level::ERROR) out.push_back(line.text);
    }
    return out;
  }

  // The messages are compared whole, so the dashes and the class name inside them are part of what
  // must not change. The row message is followed by a second line with the detail; the file
  // message stands alone.
  const std::string kRowError = "--------------->读取Config_Sample文件错误<---------------";
  const std::string kFileError = "--------------->获取Config_Sample配置文件错误<---------------";
};

}  // namespace

TEST_F(LocalConfigManagerTest, SimpleNameIsTheLastPartOfTheTypeName) {
  EXPECT_EQ(LocalConfigManager::SimpleName(typeid(Config_Sample)), "Config_Sample");
  EXPECT_EQ(LocalConfigManager::SimpleName(typeid(int)), "int");
}

// The ids run 3 then 1, so sorting by id would fail. Attributes may come in any order and unknown
// ones are ignored. An empty label is a valid string, although an empty number is an error.
TEST_F(LocalConfigManagerTest, RowsComeInFileOrderWithEveryFieldType) {
  const auto rows = Parse(R"(<root>
      <Config_Sample id="3" scale="1.5" label="三" big="9000000000"/>
      <Config_Sample big="-1" label="" scale="-0.25" id="1" extra="ignored"/>
    </root>)");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 3);
  EXPECT_FLOAT_EQ(rows[0].scale, 1.5f);
  EXPECT_EQ(rows[0].label, "三");
  EXPECT_EQ(rows[0].big, 9000000000LL);
  EXPECT_EQ(rows[1].id, 1);
  EXPECT_EQ(rows[1].label, "");
  EXPECT_EQ(rows[1].big, -1);
  EXPECT_TRUE(Errors().empty());
}

// Nothing here is a row: the match is case-sensitive, so config_sample does not count, and the
// correctly named element inside Inner is not a direct child of the root.
TEST_F(LocalConfigManagerTest, OtherChildrenAreSkippedSilently) {
  const auto rows = Parse(R"(<?xml version="1.0"?><root><!-- c --><?pi x?><Other id="1"/>
      <config_sample id="2" scale="1" label="" big="0"/>text<Inner><Config_Sample id="4" scale="1" label="" big="0"/></Inner></root>)");
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(LocalConfigManagerTest, ABadRowCostsOnlyThatRow) {
  struct Case {
    std::string attributes;
    std::string message;
  };
  // Missing and empty are told apart by their messages. 2147483648 is one above INT32_MAX, and the
  // integer fields take neither a decimal point nor an exponent.
  const std::vector<Case> cases = {
      {R"(scale="1" label="" big="0")", R"(attribute "id" is missing)"},
      {R"(id="" scale="1" label="" big="0")", R"(attribute "id" = "" is not a 32-bit integer)"},
      {R"(id="1x" scale="1" label="" big="0")", R"(attribute "id" = "1x" is not a 32-bit integer)"},
      {R"(id="2147483648" scale="1" label="" big="0")", R"(attribute "id" = "2147483648" is not a 32-bit integer)"},
      {R"(id="1.0" scale="1" label="" big="0")", R"(attribute "id" = "1.0" is not a 32-bit integer)"},
      {R"(id="+-1" scale="1" label="" big="0")", R"(attribute "id" = "+-1" is not a 32-bit integer)"},
      {R"(id="1" scale="abc" label="" big="0")", R"(attribute "scale" = "abc" is not a decimal number)"},
      {R"(id="1" scale="1" big="0")", R"(attribute "label" is missing)"},
      {R"(id="1" scale="1" label="" big="1e3")", R"(attribute "big" = "1e3" is not a 64-bit integer)"},
  };
  for (const Case& c : cases) {
    engine::Log::ClearCaptured();
    LocalConfigManager::LoadReport report;
    // The good row with id 7 comes after the bad one, so it proves that parsing goes on past a
    // failure.
    const auto rows = Parse("<r><Config_Sample " + c.attributes + R"(/><Config_Sample id="7" scale="2" label="ok" big="5"/></r>)",
                            &report);
    ASSERT_EQ(rows.size(), 1u) << c.attributes;
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(Errors(), (std::vector<std::string>{kRowError, c.message})) << c.attributes;
    EXPECT_EQ(report.dropped_rows, 1);
    // A dropped row does not make the file bad; it shows in dropped_rows only.
    EXPECT_TRUE(report.file_ok);
  }
}

TEST_F(LocalConfigManagerTest, NumbersAcceptBlanksAndSigns) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Blanks, tabs and line breaks are trimmed at the ends but refused between digits. The output
  // value is checked only on success, so callers should not rely on it after a false result.
  for (const Case& c : {Case{" 12 ", true, 12}, Case{"\t-7\n", true, -7}, Case{"+5", true, 5},
                        Case{"-2147483648", true, INT32_MIN}, Case{"", false, 0}, Case{"  ", false, 0},
                        Case{"+", false, 0}, Case{"1 2", false, 0}, Case{"0x10", false, 0}}) {
    int32_t v = 0;
    EXPECT_EQ(LocalConfigManager::ParseInt32(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  float f = 0;
  EXPECT_TRUE(LocalConfigManager::ParseFloat(" 0.5 ", f));
  EXPECT_FLOAT_EQ(f, 0.5f);
  EXPECT_TRUE(LocalConfigManager::ParseFloat("-3", f));
  EXPECT_FLOAT_EQ(f, -3.0f);
  // Unlike the integers, floats take an exponent. 1e99 is refused as too large for a float, and a
  // comma is no decimal point.
  EXPECT_TRUE(LocalConfigManager::ParseFloat("1e2", f));
  EXPECT_FLOAT_EQ(f, 100.0f);
  EXPECT_FALSE(LocalConfigManager::ParseFloat("1e99", f));
  EXPECT_FALSE(LocalConfigManager::ParseFloat("1,5", f));
}

TEST_F(LocalConfigManagerTest, MalformedOrMissingFileLogsAndGivesNoRows) {
  // The first text holds a complete good row but never closes its root. It still gives no rows,
  // since a file has to be well formed as a whole before its rows count.
  for (const std::string text : {"<root><Config_Sample id=\"1\" scale=\"1\" label=\"\" big=\"0\"/>", "", "not xml"}) {
    engine::Log::ClearCaptured();
    LocalConfigManager::LoadReport report;
    EXPECT_TRUE(Parse(text, &report).empty()) << text;
    EXPECT_FALSE(report.file_ok);
    EXPECT_FALSE(report.file_error.empty());
    EXPECT_EQ(Errors(), (std::vector<std::string>{kFileError})) << text;
  }
  LocalConfigManager::LoadReport report;
  EXPECT_TRUE(LocalConfigManager::Parse<Config_Sample>("Config_Sample", nullptr, &report).empty());
  EXPECT_FALSE(report.file_ok);
}

TEST_F(LocalConfigManagerTest, LoadReadsTheTextAssetOfTheRowClass) {
  // The process id in the name keeps test runs at the same time from sharing, and deleting, one
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("delvora_local_config_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Config");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Load reads the file.
  std::ofstream(dir / "Config" / "Config_Sample.xml")
      << R"(<Table><Config_Sample id="12" scale="0.5" label="x" big="1"/></Table>)";
  const auto roots = engine::Resources::Roots();
  engine::Resources::SetRoots({dir});
  const auto rows = LocalConfigManager::Load<Config_Sample>();
  // The roots are global. They are put back, and the directory removed, before the first ASSERT,
  // because a failing ASSERT leaves the test at once and would skip the cleanup.
  engine::Resources::SetRoots(roots);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, 12);
}
