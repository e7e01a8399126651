/*
 * Plays whole automatic digs on the booted game and checks the driver's verdict, its printed
 * report and the saved profile against each other. The fixture boots to the title, steps frames
 * until the driver is done and collects the report lines, which the tests then read together with
 * the driver's records. A per-frame hook lets a test interfere midway, by changing coins or
 * opening a pop-up. One further test starts the built program as a child process and judges it by
 * its output and exit status alone.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/LifetimeStats.h"
#include "data/PlayerDataManager.h"
#include "framework/UICenter.h"
#include "drivers/AutoDigDriver.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;

// The driver on the real scene from the title on, its report read back from a temporary file.
class AutoDigsTest : public ::testing::Test {
 protected:
  // Boots a new game, steps it until the driver finishes and leaves the report in lines. The hook
  // runs before each step, so whatever it changes is already in place when that step's logic runs.
  // Lines are appended, so a test calling this more than once has to clear them in between.
  void Run(int digs, AdsNetwork::Mode ads, const std::function<void()>& each_frame = {}) {
    boot = std::make_unique<support::HomeBoot>(support::HomeBoot::Options{.ads = ads});
    ASSERT_TRUE(boot->BootToTitle());
    out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    AutoDigDriver::Options o;
    o.digs = digs;
    o.out = out;
    driver = std::make_unique<AutoDigDriver>(boot->h().world(), o);
    int ended = 0;
    // The callback counts into a local variable, so it is valid only while this method runs; the
    // count shows that the end is announced exactly once.
    driver->on_done = [&ended] { ++ended; };
    // At most 72,000 steps, so a driver that gets stuck ends in a failed check and not in an
    // endless loop.
    for (int i = 0; i < 60 * 60 * 20 && !driver->done(); ++i) {
      if (each_frame) each_frame();
      boot->h().Step();
    }
    ASSERT_TRUE(driver->done());
    EXPECT_EQ(ended, 1);
    // The driver wrote to this same stream, and C requires a repositioning call between writing
    // and reading. fgets keeps the newline, which is why exact comparisons of a line end in one.
    std::rewind(out);
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) lines.emplace_back(buf);
    std::fclose(out);
  }
  int DigLines() const {
    int n = 0;
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // scan the line.
    for (const std::string& l : lines) n += l.rfind("dig ", 0) == 0;
    return n;
  }

  // Declared before the driver so that it is destroyed after it: the driver is built on this
  // boot's world.
  std::unique_ptr<support::HomeBoot> boot;
  std::unique_ptr<AutoDigDriver> driver;
  std::FILE* out = nullptr;
  std::vector<std::string> lines;
};

TEST_F(AutoDigsTest, EveryDigCompletesAndTheSavedCoinsAddUp) {
  // Three automatic digs come with a new profile; the fourth is earned by a video.
  Run(6, AdsNetwork::Mode::FILL);
  EXPECT_TRUE(driver->passed()) << driver->failure();
  EXPECT_EQ(driver->ExitCode(), 0);
  ASSERT_EQ(driver->digs().size(), 6u);
  EXPECT_EQ(DigLines(), 6);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "tutorial at step 0: moved on to step 5 for automatic digs\n");
  EXPECT_EQ(lines.back().rfind("total: 6 of 6 digs", 0), 0u) << lines.back();
  // Replays the balance from the start: with 100 coins and credits of 30 and 50, the records must
  // read 130 and then 180. The final sum must equal both the live balance and the driver's own
  // expectation, so coins from elsewhere or a lost credit show up.
  int64_t coins = driver->startCoins();
  for (const auto& d : driver->digs()) {
    EXPECT_GT(d.depth, 0);
    EXPECT_EQ(d.depth % 10, 0);
    EXPECT_GE(d.credit, d.haul);
    coins += d.credit;
    EXPECT_EQ(d.coins_after, coins);
  }
  EXPECT_EQ(PD::coin, coins);
  EXPECT_EQ(driver->expectedCoins(), coins);
  EXPECT_GE(PD::teach_process, AutoDigDriver::kAutoDigStep);
}

TEST_F(AutoDigsTest, StopsWhenTheAutomaticDigsRunOutWithoutVideos) {
  Run(5, AdsNetwork::Mode::NO_FILL);
  EXPECT_FALSE(driver->passed());
  EXPECT_EQ(driver->ExitCode(), 1);
  // Five were asked for, but only the three that come with a new profile can be played when no
  // video fills.
  EXPECT_EQ(driver->digs().size(), 3u);
  EXPECT_EQ(driver->failure(), "no automatic digs left and no video to earn more");
  EXPECT_NE(lines.back().find("FAILED"), std::string::npos);
}

TEST_F(AutoDigsTest, CoinsChangedBehindTheDigsFailTheCheck) {
  bool nudged = false;
  Run(2, AdsNetwork::Mode::FILL, [&nudged] {
    if (!nudged && Pebblekit::UICenter::instance && Pebblekit::UICenter::instance->IsCurrent("GamePanel")) {
      // The flag takes the call's result, so a refused change is tried again next frame and the
      // coins are added only once. Both digs still finish; it is the sum that fails.
      nudged = PD::ChangeCoin(5);
    }
  });
  ASSERT_TRUE(nudged);
  EXPECT_EQ(driver->digs().size(), 2u);
  EXPECT_FALSE(driver->passed());
  EXPECT_NE(driver->failure().find("not the start plus every credit"), std::string::npos) << driver->failure();
}

TEST_F(AutoDigsTest, EveryPopUpOverTheHomeScreenIsClosedAndTheRunGoesOn) {
  // Each pop-up the home screen can open, opened at the frame the driver comes back home from
  // its first dig (the moment a profile that was away, or an event, would bring one).
  struct Case {
    const char* panel;
    // A member function of the home screen that opens the pop-up, or null when the panel is opened
    // by name through the UI centre.
    void (StartPanel::*open)();
  };
  const Case cases[] = {
      {"TreasureChestPanel", &StartPanel::OpenTreasureChestPanel},
      {"EvaluationPanel", &StartPanel::OpenRatePanel},
      {"GetDollarPanel", &StartPanel::OpenDollarPanel},
      {"DollarPanel", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    // The driver goes before the boot whose world it uses, and the old report lines go too, so
    // each case starts afresh.
    driver.reset();
    boot.reset();
    lines.clear();
    bool opened = false;
    Run(3, AdsNetwork::Mode::FILL, [&] {
      auto* ui = Pebblekit::UICenter::instance;
      // Fires once, in the first frame where one dig is recorded and the home screen is current
      // again. The earlier tests guard against frames in which the driver or the UI does not
      // exist.
      if (opened || driver == nullptr || driver->digs().size() != 1 || ui == nullptr || !ui->IsCurrent("StartPanel"))
        return;
      if (c.open) (Pebblekit::UICenter::GetPanel<StartPanel>()->*c.open)();
      else ui->OpenPanel(c.panel, Pebblekit::UIAnimType::SUPERIMPOSED);
      opened = true;
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(driver->passed()) << driver->failure();
    EXPECT_EQ(driver->digs().size(), 3u);
    const auto& closed = driver->closedPopups();
    EXPECT_NE(std::find(closed.begin(), closed.end(), c.panel), closed.end());
    EXPECT_NE(lines.back().find(" pop-ups closed"), std::string::npos) << lines.back();
  }
}

TEST_F(AutoDigsTest, NoDigsIsDoneAtTheTitle) {
  Run(0, AdsNetwork::Mode::FILL);
  EXPECT_TRUE(driver->passed());
  EXPECT_TRUE(driver->digs().empty());
  EXPECT_TRUE(Pebblekit::UICenter::instance->IsCurrent("LogoPanel"));
}

// The binary itself, headless: the summary lines on stdout and the exit status.
TEST(AutoDigsBinaryTest, HeadlessRunPrintsEveryDigAndExitsCleanly) {
  namespace fs = std::filesystem;
  // The program is expected one folder above the test's own: a test at build/tests/e2e looks for
  // build/delvora.
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "delvora";
  ASSERT_TRUE(fs::exists(bin)) << bin;
  const fs::path dir = fs::temp_directory_path() / ("delvora_autodigs_" + std::to_string(getpid()));
  fs::remove_all(dir);
  // With videos all four digs complete and the status is 0. Without them the run stops after three
  // and the status is 1, with the summary still printed as the last line.
  struct Case {
    const char* ads;
    int code;
    int digs;
  } cases[] = {{"fill", 0, 4}, {"no-fill", 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ads);
    fs::remove_all(dir);
    // The output file lies beside the data folder, not inside it, so removing that folder leaves
    // it alone and it is deleted separately.
    const fs::path out = dir.string() + ".out";
    const std::string cmd = bin.string() + " --headless --seed 3 --ads " + c.ads + " --auto-digs 4 --data-dir " +
                            dir.string() + " >" + out.string() + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only once
    // WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
    std::ifstream in(out);
    int dig_lines = 0;
    std::string line, last;
    while (std::getline(in, line)) {
      dig_lines += line.rfind("dig ", 0) == 0;
      last = line;
    }
    EXPECT_EQ(dig_lines, c.digs);
    EXPECT_EQ(last.rfind("total: " + std::to_string(c.digs) + " of 4 digs", 0), 0u) << last;
    fs::remove(out);
  }
  fs::remove_all(dir);
}

TEST_F(AutoDigsTest, LifetimeFiguresFollowEveryDigAndArePrinted) {
  Run(4, AdsNetwork::Mode::FILL);
  ASSERT_TRUE(driver->passed()) << driver->failure();
  ASSERT_EQ(driver->digs().size(), 4u);
  EXPECT_EQ(LifetimeStats::digs, 4);
  ASSERT_EQ(LifetimeStats::recent.size(), 4u);
  int64_t credits = 0;
  int32_t deepest = 0;
  for (size_t i = 0; i < 4; ++i) {
    const auto& d = driver->digs()[i];
    EXPECT_EQ(LifetimeStats::recent[i].depth, d.depth) << i;
    EXPECT_EQ(LifetimeStats::recent[i].haul, d.haul) << i;
    credits += d.credit;
    deepest = std::max(deepest, d.depth);
  }
  EXPECT_EQ(LifetimeStats::deepest, deepest);
  // A lower bound, since the lifetime total may also hold coins that did not come from a dig's
  // credit.
  EXPECT_GE(LifetimeStats::coins_earned, credits);
  EXPECT_GT(LifetimeStats::seconds_played, 0.0);
  // Saved: a fresh read of the store gives the same figures.
  const int64_t items = LifetimeStats::normal_items + LifetimeStats::golden_items;
  LifetimeStats::Load(0);
  EXPECT_EQ(LifetimeStats::digs, 4);
  EXPECT_EQ(LifetimeStats::normal_items + LifetimeStats::golden_items, items);
  ASSERT_GE(lines.size(), 2u);
  // The lifetime summary is the last line but one, as the report closes with its total.
  EXPECT_EQ(lines[lines.size() - 2], LifetimeStats::Summary() + "\n");
  EXPECT_EQ(lines[lines.size() - 2].rfind("lifetime: digs 4, deepest " + std::to_string(deepest) + "m", 0), 0u);
}

}  // namespace
