/*
 * Feeds the recording reader damaged text and expects a refusal in a single printable line that
 * names the problem, then checks that a very long but valid recording is still read. Good() builds
 * a valid recording and serialises it, With() swaps one fragment of that text, and the result goes
 * to DigRecording::FromJson. The fragments must match the writer's output character for character,
 * so a change of format or of a value in Good() has to be carried into the cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/ProfileKeys.h"
#include "replay/DigRecording.h"

namespace {

// A small recording as the game writes it.
std::string Good() {
  DigRecording r;
  r.ground_random = "1 2 3";
  r.start_random = "4 5 6";
  r.start_clock = 1767225600.5;
  r.profile = {{ProfileKeys::coin.key, "abc=="}};
  // Four equal frames come out as one run, [0.01666666753590107,4]. The long decimal is 1/60 held
  // as a float, and the cases search for exactly that text.
  for (int i = 0; i < 4; ++i) r.AddStep(1 / 60.f);
  r.events = {{0, {4, 0, 7, 0, {540, 900}}, {}}, {2, {}, "Canvas/GamePanel/btn_get"}};
  r.runtime = {{"non_rate_count", 3}};
  r.ads = {{1, true, false}};
  r.depth = 40;
  r.normal = {1001, 1002};
  r.rare = {10003};
  r.haul = 77;
  return r.ToJson();
}

// Replaces the first occurrence only. A fragment that is not found fails the test, and the text
// comes back unchanged.
std::string With(const std::string& from, const std::string& to) {
  std::string s = Good();
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Files made to hurt the reader: each is refused with one printable line, none hangs, overflows
// or converts a float it cannot hold.
TEST(DigRecordingBoundsTest, HostileRecordingsAreRefusedWithOneClearLine) {
  // Shows that the unchanged text is readable, so a refusal below comes from the swapped fragment.
  ASSERT_TRUE(DigRecording::FromJson(Good()));
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // A run is a frame time and a count, so a few characters claim 2,000,000 frames here; the length
  // of the text says nothing about the length of the dig.
  const std::string million_frames = [] {
    std::string steps = "[[0.0166,1000000],[0.0166,1000000]]";
    return With("\"steps\":[[0.01666666753590107,4]]", "\"steps\":" + steps);
  }();
  const Case cases[] = {
      {"a step that never ends", With("[0.01666666753590107,4]", "[0.0166,9223372036854775000]"), "step"},
      {"frames past any dig", million_frames, "more frames than a dig has"},
      {"a count at the top of its range", With("\"non_rate_count\":3", "\"non_rate_count\":2147483647"),
       "run-time value out of range"},
      {"a float where an item goes", With("\"normal\":[1001,1002]", "\"normal\":[1e54]"), "not a whole number"},
      {"a float for the depth", With("\"depth\":40", "\"depth\":4.5e300"), "the depth"},
      {"a negative item", With("\"normal\":[1001,1002]", "\"normal\":[-1]"), "out of range"},
      {"a place no screen has", With("540.0,900.0", "1e39,900.0"), "place out of range"},
      {"a huge screen", With("\"screen\":[540,960]", "\"screen\":[540,1e10]"), "screen"},
      {"an ad's kind as a float", With("[1,1,0]", "[1,1e54,0]"), "ad's kind"},
      {"a step as text", With("[0.01666666753590107,4]", "[\"fast\",4]"), "a step is not a number"},
      {"a negative haul", With("\"haul\":77", "\"haul\":-77"), "haul"},
      {"an offline award past any", With("\"offline_award\":-1", "\"offline_award\":1e300"), "offline award"},
      {"a pop-up closed as a number", With("\"closed\":[]", "\"closed\":[7]"), "a pop-up closed"},
      {"no panel on top", With(",\"top\":\"\"", ""), "no top"},
      {"not an object", "[1,2,3]", "not a JSON object"},
      {"invalid UTF-8", With("\"1 2 3\"", "\"1 2 \xff\xfe 3\""), "\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(DigRecording::FromJson(c.text, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    for (const unsigned char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << int(ch);
  }
}

// Many runs of steps are fine for the reader (a dig of changing frame times) and cost nothing
// per frame in the playback (its cursor walks the runs).
TEST(DigRecordingBoundsTest, ManyRunsOfStepsRead) {
  std::string steps = "[";
  // Alternating frame times keep neighbouring runs different: 100000 runs of one frame each, which
  // FrameCount has to add up.
  for (int i = 0; i < 100000; ++i) steps += std::string(i ? "," : "") + (i % 2 ? "[0.02,1]" : "[0.0166,1]");
  steps += "]";
  const auto r = DigRecording::FromJson(With("[[0.01666666753590107,4]]", steps));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FrameCount(), 100000);
}

}  // namespace
