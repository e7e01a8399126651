// The real binary against what a new player (or a hostile test) can throw at its start: a
// second copy on the same data dir, a save it may not write, bad command lines, broken assets.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/ProfileKeys.h"
#include "desktop/DataDirLock.h"
#include "engine/SqlitePrefStore.h"
#include "framework/DataEncryption.h"
#include "framework/KeyCheck.h"

namespace fs = std::filesystem;

namespace {

// WriteProfile encrypts with this key and the game must decrypt with the same one. If the two
// differ, the profile's coins no longer read as 4137.
const std::string kShippedKey = "Tn8Kq2Wz5Lc7Hv3Jx6Bm9Pr4Fs1Dg0Ya";

// /proc/self/exe links to the running test program. Dropping its file name and then its folder
// turns /b/tests/suite into /b/delvora, so the suite must sit one folder below the game.
fs::path Binary() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "delvora"; }
// Two steps up from the fixtures folder: /r/tests/fixtures gives /r/assets. A trailing slash on
// the macro would use up one of the steps.
fs::path SourceAssets() { return fs::path(DELVORA_TEST_FIXTURES).parent_path().parent_path() / "assets"; }

struct RunResult {
  int code = -1;
  std::string out, err;
  // Splits at newlines, and a final newline adds no empty line: "a\n" is one line, "a\nb" is two,
  // empty text is none. A blank line in the middle does count, so a test for one line also rules
  // out padding.
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < err.size()) {
      const size_t nl = err.find('\n', start);
      // Without a further newline nl is npos, and the huge length is cut to what is left of the
      // text.
      lines.push_back(err.substr(start, nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    return lines;
  }
};

// Binary mode keeps the bytes as they are, which the before and after comparisons of the save rely
// on. A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs "[prefix] delvora args" in cwd with the headless drivers; stdout and stderr kept apart.
RunResult Delvora(const std::string& args, const fs::path& scratch, const std::string& prefix = "",
            const fs::path& cwd = {}) {
  // The suffixes are added to the scratch path, so root_/run gives run.out and run.err next to the
  // data dir, not inside it. The path must be absolute when cwd is given, because the shell
  // changes folder before it opens these files.
  const fs::path out = scratch.string() + ".out", err = scratch.string() + ".err";
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ";
  if (!cwd.empty()) cmd = "cd '" + cwd.string() + "' && " + cmd;
  // The prefix stands after the SDL variables, so a wrapper such as setpriv inherits them and
  // hands them on to the game. The calling shell opens the redirections, still as the test's own
  // user. Binary and scratch go in unquoted and must hold no spaces; callers quote their own args.
  cmd += prefix + " " + Binary().string() + " " + args + " >" + out.string() + " 2>" + err.string();
  const int status = std::system(cmd.c_str());
  RunResult r;
  // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and
  // WEXITSTATUS brings back the 2. Anything but a normal exit gives -1, which matches no code the
  // tests expect.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  // With the files gone, a later run that fails before its redirections reads as empty instead of
  // repeating this run's output.
  fs::remove(out);
  fs::remove(err);
  return r;
}

// A saved profile: 4137 coins under the shipped key, with the key check of this build.
void WriteProfile(const fs::path& dir) {
  fs::create_directories(dir);
  // The store is local to this function, so it is destroyed before a caller reads the file's bytes
  // or changes its permissions.
  engine::SqlitePrefStore store(dir / "prefs.db");
  ASSERT_TRUE(store.ok());
  using Pebblekit::DataEncryption;
  // Names are stored plain and values encrypted. The unwritable-save test looks for 4137 in the
  // game's report, so both places must change together.
  ASSERT_TRUE(
      store.Import({{ProfileKeys::coin.key, DataEncryption::Encrypt("4137", kShippedKey)},
                    {ProfileKeys::teach_process.key, DataEncryption::Encrypt("9", kShippedKey)},
                    {Pebblekit::KeyCheck::kKey, DataEncryption::Encrypt(Pebblekit::KeyCheck::kText, kShippedKey)}}));
}

class StartUpGuardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(Binary())) << Binary();
    // The process id and the test's name keep suites running side by side out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("delvora-guards-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The game may run as nobody while root made this folder, so other users need to be able to
    // pass through it.
    fs::permissions(root_, fs::perms::all);
  }
  void TearDown() override {
    std::error_code ec;
    // Entries cannot be removed from a folder without write permission, so the owner's rights come
    // back first. The error code keeps a failed chmod from throwing during clean-up.
    for (const auto& e : fs::recursive_directory_iterator(root_, ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

}  // namespace

TEST_F(StartUpGuardsTest, ASecondCopyOnTheSameDataDirStopsWithoutOpeningTheSave) {
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved profile" : "first start");
    const fs::path dir = root_ / (saved ? "saved" : "fresh");
    fs::create_directories(dir);
    if (saved) WriteProfile(dir);
    const std::string before = saved ? Slurp(dir / "prefs.db") : "";
    // The running copy's lock, taken the way the game takes it.
    engine::DataDirLock running;
    // The lock has to be held before the game starts and stays held to the end of this loop pass,
    // past the checks below.
    ASSERT_EQ(running.Acquire(dir), engine::DataDirLock::Result::LOCKED);
    const RunResult r = Delvora("--headless --ads fill --auto-digs 3 --data-dir " + dir.string(), root_ / "run");
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_NE(r.err.find("another copy of Delvora is already running on " + dir.string()), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Works for both passes: a first start must leave no save behind, and a saved profile must
    // still be there.
    EXPECT_EQ(fs::exists(dir / "prefs.db"), saved);
    if (saved) {
      // Comparing inside EXPECT_TRUE keeps a failure from printing two whole databases.
      EXPECT_TRUE(Slurp(dir / "prefs.db") == before);
    }
    EXPECT_FALSE(fs::exists(dir / "backups"));
  }
}

// Run as a user whom file permissions bind: under setpriv when the suite runs as root.
TEST_F(StartUpGuardsTest, ASaveThatCannotBeWrittenKeepsEveryValueAndSaysSo) {
  // Root ignores permission bits and could write to every save below, so none of the cases would
  // test anything.
  const bool root = ::geteuid() == 0;
  const std::string as_user = root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups" : "";
  struct Case {
    const char* name;
    fs::perms dir, file;
  };
  const fs::perms rd = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // SQLite puts its journal beside the database, so a folder of mode 0555 blocks writes even when
  // the file is 0644. The second case is the reverse, a 0755 folder with a 0444 file, and the
  // third closes both.
  const Case cases[] = {
      {"read-only data dir, writable file", rd | x, rd | fs::perms::owner_write},
      {"read-only file", rd | x | fs::perms::owner_write, rd},
      {"both read-only", rd | x, rd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root_ / c.name;
    WriteProfile(dir);
    if (root) {
      // The write bits in the cases belong to the owner. If root still owned the files, nobody
      // would fall under the bits for others and the writable halves of the cases would be lost.
      ASSERT_EQ(std::system(("chown -R nobody:nogroup '" + dir.string() + "'").c_str()), 0);
    }
    fs::permissions(dir / "prefs.db", c.file);
    fs::permissions(dir, c.dir);
    const std::string before = Slurp(dir / "prefs.db");
    // The case names serve as folder names and contain spaces, hence the quotes around the path.
    const RunResult run = Delvora("--headless --auto-digs 0 --data-dir '" + dir.string() + "'", root_ / "run", as_user);
    EXPECT_EQ(run.code, 0) << run.err;
    // The title's report: the coins in memory and as saved are the profile's 4137.
    EXPECT_NE(run.out.find("coins 4137 -> 4137 (saved 4137)"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Progress will not be saved"), std::string::npos) << run.err;
    EXPECT_TRUE(Slurp(dir / "prefs.db") == before);
  }
}

TEST_F(StartUpGuardsTest, BadCommandLinesExitTwoWithOneShortLine) {
  struct Case {
    std::string args;
    const char* says;
  };
  // The long numbers test overflow: 99999999999 does not fit in 32 bits, and the 23-digit seed
  // does not fit in 64. The text beside each case is the flag that the error line must name.
  const std::vector<Case> cases = {
      {"--seconds nan", "--seconds"},
      {"--seconds inf", "--seconds"},
      {"--seconds 1e10", "--seconds"},
      {"--seconds -1", "--seconds"},
      {"--seconds 0", "--seconds"},
      {"--frames 1e10", "--frames"},
      {"--frames 99999999999", "--frames"},
      {"--auto-digs 1e10", "--auto-digs"},
      {"--auto-digs -1", "--auto-digs"},
      {"--seed -1", "--seed"},
      {"--seed 1.5", "--seed"},
      {"--seed 99999999999999999999999", "--seed"},
      {"--data-dir ''", "--data-dir"},
      {"--window ''", "--window"},
      {"--screenshot ''", "--screenshot"},
      {"--ads ''", "--ads"},
      {"--assets ''", "--assets"},
      {"--data-dir --headless", "--data-dir"},
      {"--screenshot --headless", "--screenshot"},
      {"--scene ../../../somewhere/evil", "--scene"},
      {"--scene /etc/passwd", "--scene"},
      {"--scene no_such_scene", "--scene"},
  };
  // The cases share this folder as their working directory, so one check after the loop finds
  // anything a relative path left behind in any of them.
  const fs::path cwd = root_ / "cwd";
  fs::create_directories(cwd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string args = c.args;
    // Defaults are added only where the case does not mention the flag itself; a second --data-dir
    // would blur what the case tests. "--data-dir --headless" contains both and gets neither.
    if (args.find("--data-dir") == std::string::npos) args += " --data-dir " + (root_ / "data").string();
    if (args.find("--headless") == std::string::npos) args += " --headless";
    const RunResult r = Delvora(args + " --frames 1", root_ / "run", "", cwd);
    EXPECT_EQ(r.code, 2);
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_LT(r.err.size(), 200u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // A missing value never becomes a folder named after the next flag.
  EXPECT_TRUE(fs::is_empty(cwd));
}

TEST_F(StartUpGuardsTest, BrokenAssetsExitOneNamingTheFile) {
  using Edit = std::function<void(const fs::path&)>;
  // Changes the first match only. The text must be found, so a change to the shipped tables fails
  // here with the file and text named, instead of starting the game on unedited assets. Capturing
  // by copy lets the edit outlive these arguments.
  auto replace = [](const std::string& file, const std::string& from, const std::string& to) -> Edit {
    return [=](const fs::path& assets) {
      std::string s = Slurp(assets / file);
      const size_t at = s.find(from);
      ASSERT_NE(at, std::string::npos) << file << ": " << from;
      s.replace(at, from.size(), to);
      std::ofstream(assets / file, std::ios::trunc) << s;
    };
  };
  auto remove = [](const std::string& file) -> Edit { return [=](const fs::path& assets) { fs::remove(assets / file); }; };
  // Drops the lines that open the given row tag and keeps the rest, so the table stays but is
  // empty. It works line by line, and the space after the name spares longer tags that begin
  // alike.
  auto keep_rows = [](const std::string& file, const std::string& row) -> Edit {
    return [=](const fs::path& assets) {
      std::ifstream in(assets / file);
      std::string kept;
      for (std::string line; std::getline(in, line);)
        if (line.find("<" + row + " ") == std::string::npos) kept += line + "\n";
      // Opening with trunc empties the file, so this has to wait until every line has been read.
      std::ofstream(assets / file, std::ios::trunc) << kept;
    };
  };
  struct Case {
    const char* name;
    Edit edit;
    std::string says;
  };
  // Row numbers in the messages count from 1 and are separate from the ids: the first probability
  // row is row 1 with id 0. The oil edit is reported in row 2 because that is where the first
  // oil_capacity of 13 stands.
  const std::vector<Case> cases = {
      {"game scene missing", remove("scenes/game.json"), "scenes/game"},
      {"home screen layout missing", remove("UIPanel/StartPanel.json"), "UIPanel/StartPanel"},
      {"panel layout broken", replace("UIPanel/ShopPanel.json", "{", "{{"), "UIPanel/ShopPanel.json"},
      {"robot missing", remove("Heros/hero3.json"), "Heros/hero3"},
      {"table missing", remove("Config/Config_Words.xml"), "Config/Config_Words"},
      {"no level rows", keep_rows("Config/Config_Level.xml", "Config_Level"), "Config/Config_Level.xml: the table has no rows"},
      {"no ground rows", keep_rows("Config/Config_Ground.xml", "Config_Ground"), "Config/Config_Ground.xml: the table has no rows"},
      {"negative oil", replace("Config/Config_Level.xml", "oil_capacity=\"13\"", "oil_capacity=\"-5\""),
       "Config/Config_Level.xml row 2 (id 2): oil_capacity is -5, below 1"},
      {"zero cargo", replace("Config/Config_Level.xml", "loading_capacity=\"8\"", "loading_capacity=\"0\""),
       "Config/Config_Level.xml row 1 (id 1): loading_capacity is 0, below 1"},
      {"NaN odds", replace("Config/Config_Probability.xml", "bottle_probability=\"0.05\"", "bottle_probability=\"nan\""),
       "Config/Config_Probability.xml row 1 (id 0): bottle_probability is not a finite number"},
      {"negative odds", replace("Config/Config_Probability.xml", "rare_probability=\"3\"", "rare_probability=\"-3\""),
       "Config/Config_Probability.xml row 1 (id 0): rare_probability is -3, below 0"},
      {"odds above 100", replace("Config/Config_Probability.xml", "garbage_probability=\"35\"", "garbage_probability=\"135\""),
       "Config/Config_Probability.xml row 1 (id 0): garbage_probability is 135, above 100"},
      {"unknown ground item", replace("Config/Config_Ground.xml", "items=\"1001,1001\"", "items=\"1001,9999\""),
       "Config/Config_Ground.xml row 1 (id 0): items holds 9999, not in the item table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path assets = root_ / "assets";
    // Each case starts from a fresh copy; otherwise an earlier edit would still be there and could
    // be the one reported.
    fs::remove_all(assets);
    fs::copy(SourceAssets(), assets, fs::copy_options::recursive);
    c.edit(assets);
    const fs::path data = root_ / "data";
    fs::remove_all(data);
    // The frame limit ends a run that starts despite the broken asset, so the test fails on its
    // checks instead of hanging.
    const RunResult r = Delvora("--headless --frames 600 --assets " + assets.string() + " --data-dir " + data.string(),
                          root_ / "run");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("delvora: cannot start: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}
