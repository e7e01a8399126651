#include "screens/LogoPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "screens/StartPanel.h"
#include "support/FrameMarks.h"
#include "support/HomeBoot.h"

namespace {

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;

// The title's start frame by frame: the logo shrinks, then the camera drops to the ground and
// the home screen fades in. The title hidden mid-drop still hands over when the camera lands;
// destroyed mid-drop, the camera lands and nothing hands over.
TEST(LogoPanelTest, StartKeepsItsFrames) {
  enum class Cut { NONE, HIDE, DESTROY };
  for (const Cut cut : {Cut::NONE, Cut::HIDE, Cut::DESTROY}) {
    SCOPED_TRACE(static_cast<int>(cut));
    support::HomeBoot boot;
    ASSERT_TRUE(boot.BootToTitle());
    engine::Node* title = UICenter::instance->node()->Find("LogoPanel");
    ASSERT_NE(title, nullptr);
    auto* p = title->GetComponent<LogoPanel>();
    ASSERT_NE(p, nullptr);
    const engine::Ref<engine::Node> alive(title);
    engine::Node* cam = engine::Camera::main()->node();
    const float top = cam->position().y;
    ASSERT_GT(top, 0.f);
    engine::Node* cloud = p->cloud;
    ASSERT_NE(cloud, nullptr);
    support::FrameMarks marks;
    marks.Add("logo gone", [&] { return alive && p->logo->localScale().x == 0.f; });
    marks.Add("dropping", [&] { return cam->position().y < top; });
    marks.Add("landed", [&] { return cam->position().y == 0.f; });
    marks.Add("home", [&] { return UICenter::instance->IsCurrent("StartPanel"); });
    marks.Add("cloud off", [&] { return !cloud->activeSelf(); });
    ASSERT_TRUE(title->Find("btn_start")->GetComponent<engine::Button>()->SimulateClick());
    int frame = 0;
    marks.Run(120, [&] {
      boot.h().Step();
      if (++frame != 40) return;
      if (cut == Cut::HIDE) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
      if (cut == Cut::DESTROY) engine::Node::Destroy(title);
    });
    std::map<std::string, int> want{
        {"logo gone", 24}, {"dropping", 25}, {"landed", 84}, {"home", 84}, {"cloud off", 84}};
    if (cut == Cut::HIDE) want["home"] = 40;
    if (cut == Cut::DESTROY) want["home"] = want["cloud off"] = -1;
    EXPECT_EQ(marks.Seen(), want);
  }
}

}  // namespace
