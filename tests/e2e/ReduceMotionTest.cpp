#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "engine/render/Camera.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"

// An automatic dig through the real screens, started and collected by real taps, watched frame
// by frame: with reduced motion no screen node and no camera size is ever animated (a change
// may only land in one frame, never over several), and every gate of the dig opens in the same
// frame as without the option.
namespace {

using PD = PlayerDataManager;
using Pebblekit::UICenter;

std::string PathOf(const engine::Node* n) {
  std::string path = n->name();
  for (const engine::Node* p = n->parent(); p != nullptr; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// Remembers, per node, the last frame its scale changed; a change in the very next frame as
// well is a scale animated over frames.
class ScaleWatch {
 public:
  void Frame(int frame, const engine::Node& root, float camera_size) {
    Visit(frame, root);
    if (frame > 0 && camera_size != camera_) {
      if (camera_changed_ == frame - 1) ++camera_steps_;
      camera_changed_ = frame;
    }
    camera_ = camera_size;
  }
  const std::map<std::string, int>& animated() const { return animated_; }
  int camera_steps() const { return camera_steps_; }

 private:
  struct Seen {
    engine::Vec3 scale;
    int changed = -10;
  };
  void Visit(int frame, const engine::Node& n) {
    if (!n.activeInHierarchy()) return;
    auto [it, fresh] = seen_.try_emplace(&n, Seen{n.localScale()});
    const engine::Vec3 s = n.localScale();
    if (!fresh && (s.x != it->second.scale.x || s.y != it->second.scale.y)) {
      if (it->second.changed == frame - 1) ++animated_[PathOf(&n)];
      it->second.changed = frame;
    }
    it->second.scale = s;
    for (int i = 0; i < n.ChildCount(); ++i) Visit(frame, *n.GetChild(i));
  }

  std::map<const engine::Node*, Seen> seen_;
  std::map<std::string, int> animated_;
  float camera_ = 0;
  int camera_changed_ = -10;
  int camera_steps_ = 0;
};

// The frames at which the dig's gates open, counted from the tap that starts it.
struct Gates {
  int wheel_shown = -1;
  int dig_started = -1;
  int dig_ended = -1;
  int box_close = -1;
  int results_done = -1;
  int collect_open = -1;
  int home_again = -1;
  bool operator==(const Gates&) const = default;
};

void PrintTo(const Gates& g, std::ostream* os) {
  *os << "wheel " << g.wheel_shown << ", dig " << g.dig_started << "-" << g.dig_ended << ", box close " << g.box_close << ", results "
      << g.results_done << ", collect " << g.collect_open << ", home " << g.home_again;
}

struct DigTrace {
  Gates gates;
  ScaleWatch watch;
  int frames_zooming = 0;
};

void Mark(int& at, bool now, int frame) {
  if (at < 0 && now) at = frame;
}

DigTrace AutomaticDig(bool calm) {
  DigTrace run;
  support::HomeBoot boot;
  EXPECT_TRUE(boot.BootToTitle());
  PD::teach_process = 10;
  PD::auto_count = 5;  // the automatic-dig button starts a dig at once, without a video
  if (calm) PlayerOptions::ChangeReduceMotion();
  EXPECT_EQ(engine::Tween::calm(), calm);
  EXPECT_TRUE(boot.TitleToHome());
  engine::Node* ui = UICenter::instance->node();
  engine::Camera* cam = engine::Camera::main();
  if (ui == nullptr || cam == nullptr) {
    ADD_FAILURE() << "no UI or camera";
    return run;
  }
  boot.TapNode(UICenter::GetPanel<StartPanel>()->btn_auto->node());
  boot.StepUntil([] { return UICenter::GetPanel<GamePanel>() != nullptr; }, 60);
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  if (p == nullptr) {
    ADD_FAILURE() << "no in-game screen";
    return run;
  }
  Gates& g = run.gates;
  // A tap as a player makes it: pressed in one frame, released in the next, every frame watched.
  engine::Vec2 release_at{};
  int release_frame = -1;
  auto tap = [&](engine::Node* n, int frame) {
    release_at = support::HomeBoot::CentreOf(n);
    release_frame = frame + 1;
    engine::Input::InjectPointer(true, release_at);
  };
  bool counting = false;
  for (int frame = 0; frame < 60 * 900 && g.home_again < 0; ++frame) {
    run.watch.Frame(frame, *ui, cam->orthographicSize);
    Mark(g.wheel_shown, p->turntable && p->turntable->activeInHierarchy(), frame);
    Mark(g.dig_started, GameManager::instance->isOnDig, frame);
    Mark(g.dig_ended, g.dig_started >= 0 && !GameManager::instance->isOnDig, frame);
    // A box found on the way: closed without the video, as soon as its close button shows.
    Mark(g.box_close, p->box_close && p->box_close->activeInHierarchy(), frame);
    if (g.box_close == frame) tap(p->box_close, frame);
    counting = counting || p->results_running();
    Mark(g.results_done, counting && !p->results_running(), frame);
    Mark(g.collect_open, g.results_done >= 0 && p->isClick, frame);
    // The player taps collect half a second after it opens, once it has grown in either way.
    if (g.collect_open >= 0 && frame == g.collect_open + 30) tap(p->btn_normal_get->node(), frame);
    const bool home = UICenter::instance->IsCurrent("StartPanel") && UICenter::GetPanel<StartPanel>()->isClick;
    Mark(g.home_again, g.collect_open >= 0 && home, frame);
    if (release_frame == frame) engine::Input::InjectPointer(false, release_at);
    boot.h().Step();
  }
  if (g.home_again < 0)
    ADD_FAILURE() << "stalled: results " << p->results_running() << " box " << (p->get_box && p->get_box->activeInHierarchy())
                  << " collect " << (p->btn_normal_get ? p->btn_normal_get->node()->activeInHierarchy() : false) << " scale "
                  << (p->btn_normal_get ? p->btn_normal_get->node()->localScale().x : -1) << " click " << p->isClick
                  << " current " << UICenter::instance->current_panel.value_or("-");
  return run;
}

class ReduceMotionTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Tween::SetCalm(false); }
};

TEST_F(ReduceMotionTest, NothingOnScreenScalesOrZoomsAndEveryGateKeepsItsFrame) {
  const DigTrace moving = AutomaticDig(false);
  const DigTrace calm = AutomaticDig(true);
  ASSERT_GE(moving.gates.home_again, 0) << "the dig did not come back home: " << ::testing::PrintToString(moving.gates);
  // The option off animates: the wheel and the results buttons grow, the camera zooms.
  EXPECT_GT(moving.watch.camera_steps(), 0);
  EXPECT_FALSE(moving.watch.animated().empty());
  for (const auto& [path, frames] : calm.watch.animated()) ADD_FAILURE() << path << " scaled over " << frames + 1 << " frames";
  EXPECT_EQ(calm.watch.camera_steps(), 0) << "the camera zoomed over frames";
  EXPECT_EQ(calm.gates, moving.gates);
}

}  // namespace
