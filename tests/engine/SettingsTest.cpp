/*
 * Checks the order in which a setting is looked up: an override beats the environment variable,
 * which beats settings.json, which beats the caller's fallback. Each test gets a temporary folder
 * as its only resource root and writes its own file there. Settings are static state, so a Reset
 * follows each write and each test.
 */
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

namespace fs = std::filesystem;
using engine::Settings;

// Points the resources at a folder holding only the given settings.json text.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_roots_ = engine::Resources::Roots();
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("delvora-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    engine::Resources::SetRoots({dir_});
  }
  void TearDown() override {
    ::unsetenv("DELVORA_INSTALL_SOURCE");
    engine::Resources::SetRoots(saved_roots_);
    Settings::Reset();
    fs::remove_all(dir_);
  }
  void Write(const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before Reset.
    std::ofstream(dir_ / "settings.json") << text;
    Settings::Reset();
  }
  std::vector<fs::path> saved_roots_;
  fs::path dir_;
};

TEST_F(SettingsTest, FileValuesThenEnvironmentThenOverrides) {
  Write(R"({"install_source": "organic", "frames": 120, "cipher_key": "abc"})");
  EXPECT_EQ(Settings::Get("install_source"), "organic");
  EXPECT_EQ(Settings::Get("frames"), "120");  // non-strings come back as their JSON text
  EXPECT_EQ(Settings::Get("missing", "fallback"), "fallback");

  ::setenv("DELVORA_INSTALL_SOURCE", "non-organic", 1);
  EXPECT_EQ(Settings::Get("install_source"), "non-organic");
  Settings::Override("install_source", "from-flag");
  EXPECT_EQ(Settings::Get("install_source"), "from-flag");
  // Reset drops the override but not the environment variable, so the value falls back to
  // "non-organic" and not to the file's "organic".
  Settings::Reset();
  EXPECT_EQ(Settings::Get("install_source"), "non-organic");
  EXPECT_EQ(Settings::Get("cipher_key"), "abc");
}

TEST_F(SettingsTest, MissingOrMalformedFileLeavesDefaults) {
  Settings::Reset();
  EXPECT_EQ(Settings::Get("cipher_key", "d"), "d");
  engine::Log::ClearCaptured();
  Write("[1, 2");
  EXPECT_EQ(Settings::Get("cipher_key", "d"), "d");
  EXPECT_TRUE(engine::Log::HasCaptured("settings.json", engine::Log::Level::ERROR));
}

}  // namespace
