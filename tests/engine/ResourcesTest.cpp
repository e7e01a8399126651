/*
 * Makes one file exactly at the size limit and one a byte above it under a temporary root, and
 * checks that the first loads whole and the second gives no text but an error. The roots are
 * global, so the old ones are saved and put back at the end.
 */
#include "engine/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace fs = std::filesystem;

// A text read whole is bounded by its size on disk, checked before a byte is read.
TEST(ResourcesTest, TextFilesAboveTheLimitAreRefusedWithTheirName) {
  const fs::path dir = fs::temp_directory_path() / ("delvora-resources-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Config");
  const auto saved = engine::Resources::Roots();
  engine::Resources::SetRoots({dir});
  engine::Log::ClearCaptured();
  struct Case {
    const char* name;
    uintmax_t size;
    bool read;
  };
  for (const Case& c : {Case{"at_limit", engine::Resources::kMaxTextBytes, true},
                        Case{"above_limit", engine::Resources::kMaxTextBytes + 1, false}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "Config" / (std::string(c.name) + ".xml");
    std::ofstream(file) << "<Table/>";
    fs::resize_file(file, c.size);  // sparse: no disk is filled
    const auto text = engine::Resources::LoadText(std::string("Config/") + c.name);
    EXPECT_EQ(text.has_value(), c.read);
    if (text) {
      EXPECT_EQ(text->size(), c.size);
    }
    // The log is cleared once for both cases; searching for the file's own path keeps them apart.
    EXPECT_EQ(engine::Log::HasCaptured(file.string(), engine::Log::Level::ERROR), !c.read);
  }
  engine::Resources::SetRoots(saved);
  fs::remove_all(dir);
}
