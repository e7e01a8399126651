/*
 * Checks which asset folders AssetRoots::Find returns, and in what order, for a given binary
 * folder and --assets value. The fixture builds an empty install tree under the temp folder, and a
 * test calls Install to turn it into a package. The build tree's folders come from compile-time
 * macros.
 */
#include "engine/AssetRoots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::AssetRoots;

// A prefix laid out like an extracted package: <root>/usr/games and <root>/usr/share/games/delvora.
class AssetRootsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("delvora-roots-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(bin_ = root_ / "usr" / "games");
    fs::create_directories(share_ = root_ / "usr" / "share" / "games" / "delvora");
  }
  void TearDown() override { fs::remove_all(root_); }
  // This one file decides the outcome: with it Find returns share_, without it the build tree.
  void Install() { std::ofstream(share_ / "settings.json") << "{}"; }
  fs::path root_, bin_, share_;
};

TEST_F(AssetRootsTest, InstalledBinaryReadsTheSharedFolderBesideIt) {
  Install();
  EXPECT_EQ(AssetRoots::Find(bin_, ""), std::vector<fs::path>{share_});
  // SDL_GetBasePath ends in a slash.
  EXPECT_EQ(AssetRoots::Find(bin_.string() + "/", ""), std::vector<fs::path>{share_});
}

TEST_F(AssetRootsTest, FlagComesFirstAndTheSoundsStillComeFromWhereTheBinaryLives) {
  Install();
  // The flag takes the place of the main assets only; the second root still depends on the
  // binary's folder, as the build case below shows.
  EXPECT_EQ(AssetRoots::Find(bin_, "/mods/a"), (std::vector<fs::path>{"/mods/a", share_}));
  const fs::path build = root_ / "build";
  fs::create_directories(build);
  EXPECT_EQ(AssetRoots::Find(build, "/mods/a"), (std::vector<fs::path>{"/mods/a", DELVORA_GENERATED_DIR}));
}

TEST_F(AssetRootsTest, WithoutAPackageBesideItTheBuildTreeIsUsed) {
  const std::vector<fs::path> build_tree{DELVORA_ASSETS_DIR, DELVORA_GENERATED_DIR};
  // An empty shared folder (a half-removed install) is not a package.
  EXPECT_EQ(AssetRoots::Find(bin_, ""), build_tree);
  // An empty binary folder also falls back to the build tree.
  EXPECT_EQ(AssetRoots::Find("", ""), build_tree);
  EXPECT_TRUE(AssetRoots::Installed("").empty());
}

}  // namespace
