#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class World;
}  // namespace engine

// Plays automatic digs through the real screens, pressing what a player would: the title's
// start button, the home screen's automatic-dig button (which asks for a video when no
// automatic digs are left), the close buttons of the revive offer and the box, and the
// results' plain collect. It prints one line per dig and a total, and checks at the end that
// the saved coins are the start plus every credit.
class AutoDigDriver {
 public:
  struct Options {
    int digs = 0;
    std::FILE* out = stdout;
    // Frames one stage may take before the run is given up as stalled.
    int stall_frames = 60 * 300;
    // Called every frame before the driver looks at the screens: the host's own pop-ups (an
    // interstitial page, a finished sponsored video) are closed there, as a player would.
    std::function<void()> host_popups;
  };

  struct Dig {
    int32_t depth = 0;
    int items = 0;
    int64_t haul = 0;
    int64_t credit = 0;
    int64_t coins_after = 0;
  };

  AutoDigDriver(engine::World& world, Options options);
  ~AutoDigDriver();
  AutoDigDriver(const AutoDigDriver&) = delete;
  AutoDigDriver& operator=(const AutoDigDriver&) = delete;

  // Called once when the run is over, passed or failed.
  std::function<void()> on_done;

  bool done() const { return stage_ == Stage::DONE; }
  // Every dig completed and the saved coins match.
  bool passed() const { return done() && failure_.empty(); }
  const std::string& failure() const { return failure_; }
  const std::vector<Dig>& digs() const { return digs_; }
  // The pop-ups closed on the way, by panel name, in order.
  const std::vector<std::string>& closedPopups() const { return closed_; }
  int64_t startCoins() const { return start_coins_; }
  int64_t expectedCoins() const { return start_coins_ + credits_; }
  // 0 when passed, 1 otherwise.
  int ExitCode() const { return passed() ? 0 : 1; }
  // The run could not finish (frames ran out): reported as a failure.
  void Abandon(const std::string& why);

  // The tutorial step from which the automatic-dig button is on the home screen.
  static constexpr int32_t kAutoDigStep = 5;

 private:
  enum class Stage { TITLE, HOME, PRESSED, DIG, RESULTS, BACK_HOME, DONE };

  void Tick();
  void Enter(Stage s);
  void OnTitle();
  void OnHome();
  void OnPressed();
  void OnDig();
  void OnResults();
  void OnBackHome();
  bool HomeReady() const;
  // Closes a pop-up of another screen that stands over the home screen; true when it pressed.
  bool CloseOverlay();
  void Finish(const std::string& failure);
  static bool Press(engine::Button* b);
  static const char* StageName(Stage s);

  engine::World& world_;
  Options options_;
  int hook_ = 0;
  Stage stage_ = Stage::TITLE;
  int frames_in_stage_ = 0;
  int64_t start_coins_ = 0;
  int64_t credits_ = 0;
  bool video_asked_ = false;
  Dig current_;
  std::vector<Dig> digs_;
  std::string failure_;
  std::vector<std::string> closed_;
  double wall_start_ = 0;
};
