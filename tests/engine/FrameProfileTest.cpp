/*
 * Feeds hand-made frames to the profile and reads back what it kept, both as lists and as parsed
 * JSON. AddPhase, AddWork and AddMark fill the frame that is open, and EndFrame closes it under an
 * index and a length in ms, so a frame's calls must come before its EndFrame. The tests of the
 * lists use a profile of their own; the two that exercise Scope share FrameProfile::Main(), so
 * they bind it to their thread and clear it before and after. The last two tests cover the extra
 * figures in the FrameStats JSON and the reading of process memory.
 */
#include "engine/FrameProfile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "engine/FrameStats.h"
#include "engine/ProcessMemory.h"

namespace engine {
namespace {

TEST(FrameProfileTest, KeepsTheSlowestFramesWithWhatRanInThem) {
  FrameProfile p;
  // 40 frames; frame 7 is a slow one with a text raster and two store writes in it.
  for (int i = 0; i < 40; ++i) {
    // The other frames last 16.0 to 17.2 ms, so frame 7 is the one clear slowest. The two phases
    // add up to ms, which gives frame 7 a STEP of 48 - 10 = 38.
    const double ms = i == 7 ? 48.0 : 16.0 + (i % 13) * 0.1;
    p.AddPhase(FrameProfile::WAIT, 10);
    p.AddPhase(FrameProfile::STEP, ms - 10);
    if (i == 7) {
      p.AddWork(FrameProfile::TEXT, 20);
      p.AddWork(FrameProfile::STORE_WRITE, 3);
      p.AddWork(FrameProfile::STORE_WRITE, 4);
    }
    p.EndFrame(i, ms, i == 0);
  }
  const auto& s = p.slowest();
  ASSERT_EQ(s.size(), FrameProfile::kSlowest);
  // Equal times are allowed: the pattern repeats after 13 frames, so frames 12, 25 and 38 all last
  // 17.2 ms.
  for (size_t i = 1; i < s.size(); ++i) EXPECT_GE(s[i - 1].ms, s[i].ms);
  EXPECT_EQ(s[0].index, 7);
  EXPECT_EQ(s[0].work_count[FrameProfile::STORE_WRITE], 2);
  EXPECT_DOUBLE_EQ(s[0].work_ms[FrameProfile::STORE_WRITE], 7);
  EXPECT_DOUBLE_EQ(s[0].phase_ms[FrameProfile::STEP], 38);
  // Work of one frame never leaks into the next.
  EXPECT_EQ(s[1].work_count[FrameProfile::TEXT], 0);
  // WAIT is 10 here and not a running total, so phases start from zero in a new frame just as work
  // does.
  EXPECT_DOUBLE_EQ(s[1].phase_ms[FrameProfile::WAIT], 10);

  const auto j = nlohmann::json::parse(p.SlowestJson());
  ASSERT_EQ(j.size(), FrameProfile::kSlowest);
  EXPECT_EQ(j[0]["frame"], 7);
  EXPECT_EQ(j[0]["scene_first"], false);
  EXPECT_DOUBLE_EQ(j[0]["work"]["text"]["ms"].get<double>(), 20);
  EXPECT_EQ(j[0]["work"]["store_write"]["count"], 2);
  EXPECT_FALSE(j[1]["work"].contains("text")) << "only work that ran is listed";
  EXPECT_DOUBLE_EQ(j[0]["phases_ms"]["step"].get<double>(), 38);
}

TEST(FrameProfileTest, MarksNameTheFrameTheyHappenedIn) {
  FrameProfile p;
  p.AddMark("panel ResultPanel");
  p.EndFrame(0, 16);
  p.EndFrame(1, 16);
  // Three marks more than a frame may hold. The first ones are kept and the surplus is dropped, so
  // "sound 0" is still at the front below.
  for (size_t i = 0; i < FrameProfile::kMarksPerFrame + 3; ++i) p.AddMark("sound " + std::to_string(i));
  p.EndFrame(2, 60);
  ASSERT_EQ(p.marked().size(), 2u) << "frames without marks are not kept";
  EXPECT_EQ(p.marked()[0].index, 0);
  EXPECT_EQ(p.marked()[0].marks, std::vector<std::string>{"panel ResultPanel"});
  EXPECT_EQ(p.marked()[1].marks.size(), FrameProfile::kMarksPerFrame) << "a frame keeps a bounded number";
  EXPECT_DOUBLE_EQ(p.marked()[1].ms, 60);
  const auto slow = nlohmann::json::parse(p.SlowestJson());
  EXPECT_EQ(slow[0]["frame"], 2);
  EXPECT_EQ(slow[0]["marks"][0], "sound 0");
  // Frames 0 and 1 both last 16 ms, so either may come second. The check fails only if that entry
  // is frame 1 and carries marks.
  EXPECT_FALSE(slow[1].contains("marks") && slow[1]["frame"] == 1);
  const auto marked = nlohmann::json::parse(p.MarkedJson());
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_EQ(marked[0]["marks"][0], "panel ResultPanel");
  // Two marked frames are held already, so this goes well past the limit.
  for (int i = 0; i < int(FrameProfile::kMarkedFrames) + 5; ++i) {
    p.AddMark("x");
    p.EndFrame(10 + i, 16);
  }
  EXPECT_EQ(p.marked().size(), FrameProfile::kMarkedFrames) << "a run keeps a bounded number of marked frames";
}

TEST(FrameProfileTest, LateFramesAreKeptInOrderWithTheMeanOfEachPhase) {
  FrameProfile p;
  for (int i = 0; i < 10; ++i) {
    // Frames 0, 3, 6 and 9 are the slow ones: 33.4 ms counts as late, 16.7 ms does not.
    p.AddPhase(FrameProfile::STEP, i % 3 == 0 ? 30 : 6);
    p.AddWork(FrameProfile::RENDER, 2);
    p.EndFrame(i, i % 3 == 0 ? 33.4 : 16.7);
  }
  ASSERT_EQ(p.late().size(), 4u);
  EXPECT_EQ(p.late()[0].index, 0);
  EXPECT_EQ(p.late()[3].index, 9);
  // The mean is over all ten frames, not just the late ones: (120 + 36) / 10 = 15.6.
  EXPECT_DOUBLE_EQ(p.PhaseMeanMs(FrameProfile::STEP), (4 * 30 + 6 * 6) / 10.0);
  EXPECT_DOUBLE_EQ(p.WorkMeanMs(FrameProfile::RENDER), 2);
  const auto j = nlohmann::json::parse(p.LateJson());
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[1]["frame"], 3);
  EXPECT_DOUBLE_EQ(j[1]["phases_ms"]["step"].get<double>(), 30);
  p.Clear();
  EXPECT_TRUE(p.late().empty());
  EXPECT_EQ(p.frames(), 0);
}

TEST(FrameProfileTest, NamedWorkIsMarkedOnlyWhenSlow) {
  EXPECT_EQ(FrameProfile::Named(FrameProfile::TEXT, "Claim", 2.14), "text Claim 2.1 ms");
  // A long label is cut at a character boundary: "é" is two bytes straddling the cut.
  const std::string label = std::string(39, 'a') + "\xc3\xa9" + "tail";
  // Cutting after 40 bytes would keep the first byte of "é" without its second, so the whole
  // character goes and 39 bytes remain.
  EXPECT_EQ(FrameProfile::Named(FrameProfile::TEXT, label, 1), "text " + std::string(39, 'a') + "... 1.0 ms");
  FrameProfile& p = FrameProfile::Main();
  p.BindToThisThread();
  // Main() outlives a test, so whatever ran before could have left work in the open frame.
  p.Clear();
  { FrameProfile::Scope quick(FrameProfile::AUDIO_LOAD, "audio/gold"); }
  // The scope has ended but no EndFrame was called, so its work is still in current(). The work is
  // counted even though it is too short to earn a mark.
  EXPECT_EQ(p.current().work_count[FrameProfile::AUDIO_LOAD], 1);
  EXPECT_TRUE(p.current().marks.empty()) << "work under a millisecond names nothing";
  p.Clear();
}

TEST(FrameProfileTest, ScopesCountOnlyOnTheBoundThread) {
  FrameProfile& p = FrameProfile::Main();
  p.BindToThisThread();
  p.Clear();
  { FrameProfile::Scope s(FrameProfile::UPLOAD); }
  // The join makes sure the other thread's scope has ended before the count is read; a count of 2
  // would mean it had been let in.
  std::thread([] { FrameProfile::Scope s(FrameProfile::UPLOAD); }).join();
  EXPECT_EQ(p.current().work_count[FrameProfile::UPLOAD], 1);
  p.Clear();
}

TEST(FrameProfileTest, StartUpAndMemoryFiguresGoIntoTheJson) {
  FrameStats s;
  s.Add(16.7);
  FrameStats::Extra extra;
  // Comes back as 812.346: the figure is rounded to three decimals.
  extra.interactive_ms = 812.3456;
  extra.rss_interactive_mb = 120.5;
  extra.rss_exit_mb = 130.25;
  extra.rss_peak_mb = 140;
  // Already JSON text, and it must go in as an array rather than as a quoted string, since the
  // test indexes into it.
  extra.slowest_frames_json = R"([{"frame": 3, "ms": 30}])";
  extra.rasters_mb = 64.5;
  extra.rasters_held = 120;
  const auto j = nlohmann::json::parse(FrameStats::ToJson(s.Summarise(), 500, 0, {}, extra));
  EXPECT_DOUBLE_EQ(j["interactive_title_ms"].get<double>(), 812.346);
  EXPECT_DOUBLE_EQ(j["rss_at_title_mb"].get<double>(), 120.5);
  EXPECT_DOUBLE_EQ(j["rss_at_exit_mb"].get<double>(), 130.25);
  EXPECT_DOUBLE_EQ(j["rss_peak_mb"].get<double>(), 140);
  EXPECT_EQ(j["slowest_frames"][0]["frame"], 3);
  EXPECT_DOUBLE_EQ(j["rasters_held_mb"].get<double>(), 64.5);
  EXPECT_EQ(j["rasters_held"], 120);
  // A run that never reached the title leaves the figure out rather than report 0.
  const auto bare = nlohmann::json::parse(FrameStats::ToJson(s.Summarise(), 500, 0));
  EXPECT_FALSE(bare.contains("interactive_title_ms"));
  EXPECT_FALSE(bare.contains("slowest_frames"));
}

TEST(ProcessMemoryTest, ReadsStatusFields) {
  const char* status = "Name:\tdelvora\nVmHWM:\t  204800 kB\nVmRSS:\t  102400 kB\nVmRSSx:\t1 kB\n";
  // The file gives kB and the result is in MB: 102400 / 1024 = 100.
  EXPECT_DOUBLE_EQ(ProcessMemory::StatusFieldMb(status, "VmRSS"), 100);
  EXPECT_DOUBLE_EQ(ProcessMemory::StatusFieldMb(status, "VmHWM"), 200);
  EXPECT_EQ(ProcessMemory::StatusFieldMb(status, "VmSwap"), 0);
  EXPECT_EQ(ProcessMemory::StatusFieldMb(status, "VmRS"), 0) << "a prefix of a name is not the name";
  EXPECT_GT(ProcessMemory::RssMb(), 1);
  // The two figures are read separately and may differ slightly, hence the 1 MB of slack.
  EXPECT_GE(ProcessMemory::PeakRssMb(), ProcessMemory::RssMb() - 1);
}

}  // namespace
}  // namespace engine
