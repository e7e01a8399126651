#pragma once

namespace engine {

class World;

// Why the game stands still: the window lost focus (or was minimised), or the player paused.
// While any reason holds, game time (time scale 0) and the audio stand still; components
// hear of focus changes only. One per world (world.Service<GamePause>()).
class GamePause {
 public:
  enum Reason : unsigned { FOCUS = 1, PLAYER = 2 };

  explicit GamePause(World& world) : world_(world) {}

  void Set(bool paused, Reason why);
  bool paused() const { return reasons_ != 0; }
  bool paused(Reason why) const { return (reasons_ & why) != 0; }

 private:
  World& world_;
  unsigned reasons_ = 0;
  float saved_time_scale_ = 1;
};

}  // namespace engine
