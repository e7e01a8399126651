/*
 * Boots a fresh game for a test, drives it from the home screen into a panel and back, and counts
 * the events and sounds it produced. Home must succeed first, because the waits and the event
 * count go through the game it creates.
 */
#include "support/HomePanelTest.h"

#include <algorithm>

#include "engine/Audio.h"
#include "framework/PanelBase.h"
#include "framework/UICenter.h"
#include "support/BootCommon.h"

namespace support {

void HomePanelTest::Home(const std::function<void()>& prepare, HomeBoot::Options options) {
  // The old game is destroyed before make_unique builds the next one; plain assignment would have
  // both alive at once.
  boot = nullptr;
  s.reset();
  s = std::make_unique<OverlayBoot>(std::move(options));
  boot = &s->boot();
  ASSERT_TRUE(s->Home([&prepare] {
    SkipTutorial();
    if (prepare) prepare();
  }));
}

bool HomePanelTest::Ready(const std::string& panel) const {
  const Pebblekit::UICenter* ui = Pebblekit::UICenter::instance;
  if (ui == nullptr || !ui->IsCurrent(panel) || (ui->mask && ui->mask->activeSelf())) return false;
  const engine::Node* n = s->Find(panel, "");
  const auto* p = n ? n->GetComponent<Pebblekit::PanelBase>() : nullptr;
  return p && p->isClick;
}

bool HomePanelTest::Enter(const std::string& home_button, const std::string& panel, int max_frames) {
  engine::Node* button = boot->HomeNode(home_button);
  if (button == nullptr) return false;
  boot->TapNode(button);
  return s->StepUntil([this, &panel] { return Ready(panel); }, max_frames);
}

bool HomePanelTest::Left(const engine::Node* panel, const std::string& to, int max_frames) {
  // A null panel counts as not shown, so then only `to` being current decides.
  return s->StepUntil([this, panel, &to] { return s->Current() == to && !OverlayBoot::Shown(panel); }, max_frames);
}

int HomePanelTest::Count(const std::string& event) const {
  const auto events = s->Events();
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

int HomePanelTest::PlayedCount(const std::string& name) {
  const auto& played = engine::AudioSystem::Get().Played();
  return static_cast<int>(std::count_if(played.begin(), played.end(), [&name](const auto& r) {
    // For "click", both "click" and "sfx/click" count but "doubleclick" does not, since the slash
    // must match too.
    return r.clip == name || r.clip.ends_with("/" + name);
  }));
}

}  // namespace support
