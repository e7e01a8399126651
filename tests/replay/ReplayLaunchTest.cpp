/*
 * Starts a real child process through ReplayLaunch, with a shell script in place of the player,
 * and checks that no playback folder stays in the temp dir whether the script exits with 0, exits
 * with 1 or is killed. Spawn starts the child, and WaitForPlaybacks must return before the checks,
 * which read the arguments the script wrote and list the temp dir.
 */
#include "replay/ReplayLaunch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

using support::TempRoot;

DigRecording SmallRecording() {
  DigRecording r;
  r.AddStep(1 / 60.f);
  r.depth = 10;
  return r;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

TEST(ReplayLaunchTest, APlaybackFolderGoesWhenItsProcessEndsHoweverItEnds) {
  // The stand-in program notes its arguments beside the temp dir, then ends as the case says.
  const struct Case {
    const char* what;
    const char* end;
  } cases[] = {{"a playback that ends as recorded", "exit 0"},
               {"one that differs", "exit 1"},
               {"one that is killed", "kill -9 $$"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    const fs::path program = root.dir() / "player.sh";
    {
      std::ofstream out(program);
      // A path is streamed in double quotes, which the shell takes off again. $2 is the file after
      // --replay-file, and test -s wants it present and not empty.
      out << "#!/bin/sh\necho \"$@\" > " << (root.dir() / "args.txt") << "\ntest -s \"$2\" || exit 9\n" << c.end << "\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(ReplayLaunch::Spawn(SmallRecording(), true, program.string()));
    ReplayLaunch::WaitForPlaybacks();
    std::ifstream args(root.dir() / "args.txt");
    std::string line;
    ASSERT_TRUE(std::getline(args, line)) << "the playback did not run";
    EXPECT_NE(line.find("--replay-file " + root.tmp().string() + "/" + ReplayLaunch::kFolderPrefix), std::string::npos)
        << line;
    EXPECT_NE(line.find("--headless"), std::string::npos) << line;
    EXPECT_TRUE(Entries(root.tmp()).empty()) << "a folder was left in the temp dir";
  }
}

}  // namespace
