// Runs the real delvora binary (built next to the test programs' folder).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// The link names the running test program. The first parent_path drops its file name, the second
// its folder, which leaves the folder that holds delvora.
fs::path Binary() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "delvora"; }

struct RunResult {
  int code;
  std::string output;
};

// The arguments are pasted into a shell command unquoted, so one string can carry several flags,
// but a path with a space would be split. stderr is redirected after stdout, which sends both to
// the same file, and the process ID in its name keeps parallel test programs apart.
RunResult Delvora(const std::string& args) {
  const fs::path out = fs::temp_directory_path() / ("delvora_binary_out_" + std::to_string(getpid()));
  const std::string cmd = Binary().string() + " " + args + " >" + out.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(out);
  // WEXITSTATUS has a meaning only after a normal exit. A run ended by a signal gives -1, which
  // none of the expected codes 0, 1 and 2 can match.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class DelvoraBinaryTest : public ::testing::Test {
 protected:
  // The data folder is cleared but not created, so the program has to make it by itself.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(Binary())) << Binary();
    data_ = fs::temp_directory_path() / ("delvora_binary_data_" + std::to_string(getpid()));
    fs::remove_all(data_);
  }
  void TearDown() override { fs::remove_all(data_); }
  fs::path data_;
};

TEST_F(DelvoraBinaryTest, BadArgumentsExitWithTwoAndSayWhy) {
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"--frames", "--frames"},
      {"--frames -3", "--frames"},
      {"--frames 2 --seconds 1", "excludes"},
      {"--window 540", "WxH"},
      {"--window 10x10", "between"},
      {"--ads sometimes", "--ads"},
      {"--install-source mars", "--install-source"},
      {"--no-such-flag", "no-such-flag"},
      {"--screenshot shot.bmp --headless --frames 1", ".png"},
      {"--auto-digs -1", "--auto-digs"},
  };
  for (const Case& c : cases) {
    // The bare --frames case is followed by --data-dir, which is no frame count, so the complaint
    // must still name --frames. Exit code 2 sets bad arguments apart from the start-up errors,
    // which exit with 1.
    const RunResult r = Delvora(std::string(c.args) + " --data-dir " + data_.string());
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(DelvoraBinaryTest, HelpAndVersionExitCleanly) {
  const RunResult help = Delvora("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* flag : {"--data-dir", "--assets", "--window", "--fullscreen", "--ads", "--install-source", "--seed",
                           "--headless", "--frames", "--seconds", "--auto-digs", "--screenshot", "--version"})
    EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
  const RunResult version = Delvora("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_NE(version.output.find("delvora " DELVORA_VERSION), std::string::npos) << version.output;
}

// The manual page lists every flag --help does, in its synopsis and with an entry of its own.
TEST_F(DelvoraBinaryTest, ManPageNamesEveryFlagOfTheHelp) {
  const RunResult help = Delvora("--help");
  ASSERT_EQ(help.code, 0);
  std::ifstream in(fs::path(DELVORA_TEST_FIXTURES) / ".." / ".." / "packaging" / "delvora.6");
  ASSERT_TRUE(in) << "no manual page";
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The page's source writes a hyphen as \-, which would hide the flags from a plain search. A
  // replacement leaves no backslash behind, so the loop ends.
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  const size_t synopsis = page.find(".SH SYNOPSIS"), options = page.find(".SH OPTIONS"), keys = page.find(".SH KEYS");
  // The two cuts below run from one heading to the next; with the sections in another order the
  // unsigned lengths would wrap around.
  ASSERT_TRUE(synopsis < options && options < keys);
  const std::string head = page.substr(synopsis, options - synopsis), body = page.substr(options, keys - options);
  int flags = 0;
  const std::regex flag(R"(--[a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(help.output.begin(), help.output.end(), flag); it != std::sregex_iterator(); ++it) {
    const std::string f = it->str();
    ++flags;
    // A whole word: "--replay-last" is not "--replay-last-dig".
    const std::regex word("(^|[^a-z-])" + f + "([^a-z-]|$)");
    EXPECT_TRUE(std::regex_search(head, word)) << f << " is not in the synopsis";
    // An entry is a line that starts with .B or .BI and then the flag, so a mention inside running
    // text does not count.
    EXPECT_TRUE(std::regex_search(body, std::regex("\\n\\.BI? " + f + "([^a-z-]|$)"))) << f << " has no entry";
  }
  // Guards against an empty help text, with which the loop above would check nothing and pass.
  // Repeated mentions of a flag are counted too.
  EXPECT_GE(flags, 20) << help.output;
}

TEST_F(DelvoraBinaryTest, DataDirThatCannotBeCreatedIsAStartUpError) {
  fs::create_directories(data_);
  // A folder cannot be made beneath a regular file, whatever rights the user has, so the failure
  // does not depend on permissions.
  std::ofstream(data_ / "file") << "x";
  const RunResult r = Delvora("--headless --frames 1 --data-dir " + (data_ / "file" / "sub").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("cannot create the data directory"), std::string::npos) << r.output;
}

TEST_F(DelvoraBinaryTest, MissingCipherKeyIsAStartUpError) {
  // An empty environment override stands for a build whose settings lack the key.
  const RunResult keyless = [&] {
    // The program started by std::system inherits the variable; it is removed straight after the
    // run so that later tests do not see it.
    setenv("DELVORA_CIPHER_KEY", "", 1);
    RunResult out = Delvora("--headless --frames 1 --data-dir " + data_.string());
    unsetenv("DELVORA_CIPHER_KEY");
    return out;
  }();
  EXPECT_EQ(keyless.code, 1) << keyless.output;
  EXPECT_NE(keyless.output.find("cipher_key setting is missing"), std::string::npos) << keyless.output;
}

TEST_F(DelvoraBinaryTest, HeadlessRunKeepsTheLogAndTheSaveInTheDataDir) {
  const RunResult r = Delvora("--headless --seconds 0.5 --seed 7 --data-dir " + data_.string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(fs::exists(data_ / "delvora.log"));
  EXPECT_TRUE(fs::exists(data_ / "prefs.db"));
}

// The sample scene: the robot sprite in the middle, a title text at the top, a button below.
TEST_F(DelvoraBinaryTest, HeadlessScreenshotShowsTheSampleScene) {
  const fs::path png = data_ / "shot.png";
  // The picture goes into the data folder, which does not exist yet, so the program must have
  // created it before it saves.
  const RunResult r = Delvora("--headless --scene sample --frames 3 --screenshot " + png.string() + " --data-dir " + data_.string());
  ASSERT_EQ(r.code, 0) << r.output;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // Converting to one fixed 32-bit layout lets pixel() read the data as Uint32, whatever format
  // the PNG was loaded in.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  EXPECT_EQ(s->w, 540);
  EXPECT_EQ(s->h, 960);
  auto pixel = [&](int x, int y) { return static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0xffffff; };
  const Uint32 background = 0x1d2b44;
  // covered() counts any pixel that differs from this exact colour, so two empty spots are checked
  // first; a changed background would make all the shares below meaningless.
  EXPECT_EQ(pixel(5, 5), background);
  EXPECT_EQ(pixel(530, 500), background);
  // Share of pixels in a box that differ from the background.
  auto covered = [&](int x0, int y0, int x1, int y1) {
    int n = 0, total = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++total) n += pixel(x, y) != background;
    return float(n) / float(total);
  };
  // The box is 140 x 150 = 21000 pixels, of which more than 16800 must differ from the background.
  EXPECT_GT(covered(200, 350, 340, 500), 0.8f) << "robot sprite";
  EXPECT_GT(covered(100, 50, 440, 100), 0.1f) << "title text";
  EXPECT_LT(covered(100, 50, 440, 100), 0.7f) << "title text is glyphs, not a block";
  EXPECT_GT(covered(150, 815, 390, 880), 0.95f) << "button";
  // The label's white glyphs sit on the button's green.
  int white = 0;
  // Row 848 runs through the middle of the button box, 815 to 880. Only pure white counts, so the
  // blended edges of the glyphs add nothing.
  for (int x = 200; x < 340; ++x) white += pixel(x, 848) == 0xffffff;
  EXPECT_GT(white, 5) << "button label";
  SDL_FreeSurface(s);
}

}  // namespace
