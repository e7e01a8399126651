#include "screens/LogoPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "screens/StartPanel.h"
#include "support/FirstFrames.h"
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
    ASSERT_NE(p->cloud, nullptr);
    const engine::Ref<engine::Node> cloud(p->cloud);
    support::FirstFrames f(boot.h());
    f.Mark("logo_gone", [&] { return alive && p->logo->localScale().x == 0.f; })
        .Mark("dropping", [&] { return cam->position().y < top; })
        .Mark("landed", [&] { return cam->position().y == 0.f; })
        .Mark("home", [&] { return UICenter::instance->IsCurrent("StartPanel"); })
        .Mark("cloud_off", [&] { return cloud && !cloud->activeSelf(); });
    ASSERT_TRUE(title->Find("btn_start")->GetComponent<engine::Button>()->SimulateClick());
    f.Run(40);
    if (cut == Cut::HIDE) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
    if (cut == Cut::DESTROY) engine::Node::Destroy(title);
    f.Run(80);
    const char* want[] = {
        "logo_gone@24 dropping@25 landed@84 home@84 cloud_off@84",
        "logo_gone@24 dropping@25 landed@84 home@41 cloud_off@84",
        "logo_gone@24 dropping@25 landed@84 home@- cloud_off@-",
    };
    EXPECT_EQ(f.Text(), want[static_cast<int>(cut)]);
  }
}

}  // namespace
