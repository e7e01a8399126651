/*
 * Runs a panel of option switches from one table, whose rows pair a button with the PlayerOptions
 * flag it shows and the function that flips it. A tap flips the option, reapplies the text size
 * and redraws every switch from the flags, so the panel keeps no copy of their state.
 */
#include "screens/AccessPanel.h"

#include "data/PlayerOptions.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "screens/LargeText.h"
#include "screens/OverlayTools.h"

namespace {

struct Switch {
  const char* button;
  bool* value;
  void (*flip)();
};

const Switch kSwitches[] = {{"bg/btn_motion", &PlayerOptions::reduceMotion, &PlayerOptions::ChangeReduceMotion},
                            {"bg/btn_colour", &PlayerOptions::colourSafe, &PlayerOptions::ChangeColourSafe},
                            {"bg/btn_text", &PlayerOptions::largeText, &PlayerOptions::ChangeLargeText}};

}  // namespace

void AccessPanel::InitPanel() {
  engine::Node* root = node();
  bg = root->Find("bg");
  dim_ = BindImage(root, "dim");
  // Callbacks test this reference, so one that fires after the panel is gone does nothing.
  engine::Ref<AccessPanel> self(this);
  BindButton(root, "bg/btn_close", [self] {
    if (self) self->Close();
  });
  for (const Switch& s : kSwitches)
    BindButton(root, s.button, [self, &s] {
      if (!self) return;
      s.flip();
      LargeText::Apply(self->node(), PlayerOptions::largeText);
      self->ShowSwitches();
      self->OpenClick();
    });
  ShowSwitches();
}

void AccessPanel::OnEnable() {
  if (!isInit) return;
  ShowSwitches();
  OverlayTools::Grow(bg, dim_);
}

void AccessPanel::OnDisable() {
  if (bg == nullptr) return;
  // A grow or shrink still running would overwrite the zero scale set next.
  engine::tw::Kill(bg);
  bg->SetLocalScale({0, 0, 0});
}

void AccessPanel::ShowSwitches() {
  for (const Switch& s : kSwitches) {
    engine::Node* open = node()->Find(std::string(s.button) + "/open");
    engine::Node* close = node()->Find(std::string(s.button) + "/close");
    if (open) open->SetActive(*s.value);
    if (close) close->SetActive(!*s.value);
  }
}

void AccessPanel::Close() {
  engine::Ref<AccessPanel> self(this);
  // The options panel opens from the shrink's callback, not at the tap.
  OverlayTools::Shrink(bg, dim_, [self] {
    if (self) OverlayTools::Open("OptionPanel", Pebblekit::UIAnimType::NONE);
  });
}
