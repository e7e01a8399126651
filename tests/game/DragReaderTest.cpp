/*
 * Checks how finger movement is cut into segments and turned into steps. Begin sets the start
 * point, and Move compares the finger with it: nothing is read until the distance exceeds 100,
 * then the angle chooses the step and the finger becomes the new start. Sideways steps also depend
 * on the column and on how far the view reaches.
 */
#include "game/DragReader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Step = DragReader::Step;

// Degrees run counterclockwise from the right with y upwards, so -45 is down and to the right.
engine::Vec2 Polar(float length, float degrees) {
  const float r = degrees * engine::kDegToRad;
  return {length * std::cos(r), length * std::sin(r)};
}

TEST(DragReaderTest, SegmentsByAngle) {
  struct Case {
    const char* name;
    engine::Vec2 drag;
    int x;
    int visual_field;
    Step step;
  };
  const Case cases[] = {
      {"100 down is not a segment", {0, -100}, 0, 1, Step::NONE},
      {"101 down steps down", {0, -101}, 0, 1, Step::DOWN},
      {"45 below horizontal to the right steps down", Polar(150, -45), 0, 1, Step::DOWN},
      {"45 below horizontal to the left steps down", Polar(150, -135), 0, 1, Step::DOWN},
      {"40 below horizontal steps right", Polar(150, -40), 0, 1, Step::RIGHT},
      {"30 above horizontal steps right", Polar(150, 30), 0, 1, Step::RIGHT},
      {"45 above horizontal steps right", Polar(150, 45), 0, 1, Step::RIGHT},
      {"to the left steps left", Polar(150, 180), 0, 1, Step::LEFT},
      {"right at the edge of reach does nothing", Polar(150, 0), 1, 1, Step::NONE},
      {"left at the edge of reach does nothing", Polar(150, 180), -1, 1, Step::NONE},
      {"right with the wide view reaches 2", Polar(150, 0), 1, 2, Step::RIGHT},
      {"within 45 of straight up does nothing", Polar(150, 100), 0, 1, Step::NONE},
  };
  // A read segment moves the start point, so every case gets a fresh reader.
  for (const Case& c : cases) {
    DragReader reader;
    reader.Begin({500, 800});
    EXPECT_EQ(reader.Move(engine::Vec2{500, 800} + c.drag, c.x, c.visual_field), c.step) << c.name;
  }
}

TEST(DragReaderTest, EveryReadSegmentRestartsFromTheFinger) {
  DragReader reader;
  reader.Begin({0, 0});
  EXPECT_EQ(reader.Move({0, 150}, 0, 1), Step::NONE);  // straight up: read, yet nothing
  EXPECT_EQ(reader.mousePos, (engine::Vec2{0, 150}));
  // angleY is measured from straight up, so it is 0 here and 180 for the downward segment below;
  // angleX is measured from the horizontal.
  EXPECT_NEAR(reader.angleY, 0, 1e-3);
  EXPECT_NEAR(reader.angleX, 90, 1e-3);
  EXPECT_EQ(reader.Move({0, 60}, 0, 1), Step::NONE);  // 90 down from the new start: too short
  EXPECT_EQ(reader.mousePos, (engine::Vec2{0, 150}));
  EXPECT_EQ(reader.Move({0, 40}, 0, 1), Step::DOWN);
  EXPECT_NEAR(reader.angleY, 180, 1e-3);
}

TEST(DragReaderTest, LongDragYieldsOneStepPerSegment) {
  DragReader reader;
  reader.Begin({0, 1000});
  int downs = 0;
  // The finger moves 10 at a time and exactly 100 is not enough, so each segment takes 110. Nine
  // of them use 990 of the 1000.
  for (int y = 1000; y >= 0; y -= 10)
    if (reader.Move({0, static_cast<float>(y)}, 0, 1) == Step::DOWN) ++downs;
  EXPECT_EQ(downs, 9);  // segments of 110 units over 1000
}

}  // namespace
