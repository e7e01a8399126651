/*
 * Runs the options screen: InitPanel binds its buttons and pictures, and the handlers then change
 * the player's settings or open another panel. The panel keeps no copy of a setting. Each toggle
 * changes the stored value, calls ShowSwitches to redraw from it and ends with OpenClick. Showing
 * the panel redraws it and grows the content; hiding it sets the content's scale to zero.
 */
#include "screens/OptionPanel.h"

#include "data/PlayerDataManager.h"
#include "data/PlayerOptions.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/OverlayTools.h"

using PD = PlayerDataManager;

namespace {

void ShowState(engine::Node* open, engine::Node* close, bool on) {
  // With both nodes present exactly one is active; if one is missing, the other still follows the
  // switch.
  if (open) open->SetActive(on);
  if (close) close->SetActive(!on);
}

}  // namespace

void OptionPanel::InitPanel() {
  engine::Node* root = node();
  bg = root->Find("bg");
  dim_ = BindImage(root, "dim");
  // Handlers that call into the panel test this Ref first. The two that only open another panel
  // capture nothing.
  engine::Ref<OptionPanel> self(this);
  BindButton(root, "bg/btn_close", [self] {
    if (self) self->Close();
  });
  BindButton(root, "bg/btn_agreement", [self] {
    if (self) self->OpenAddress("agreement_url");
  });
  BindButton(root, "bg/btn_privacy", [self] {
    if (self) self->OpenAddress("privacy_url");
  });
  BindButton(root, "bg/btn_vibrate", [self] {
    if (self) self->CloseOrOpenVibrate();
  });
  BindButton(root, "bg/btn_audio", [self] {
    if (self) self->CloseOrOpenAudio();
  });
  BindButton(root, "bg/btn_language", [self] {
    if (self) self->ChangeLanguage();
  });
  language_text = BindText(root, "bg/btn_language/Text");
  BindButton(root, "bg/btn_stats", [] { OverlayTools::Open("StatsPanel", Pebblekit::UIAnimType::NONE); });
  BindButton(root, "bg/btn_access", [] { OverlayTools::Open("AccessPanel", Pebblekit::UIAnimType::NONE); });
  vibrate_open = root->Find("bg/btn_vibrate/open");
  vibrate_close = root->Find("bg/btn_vibrate/close");
  audio_open = root->Find("bg/btn_audio/open");
  audio_close = root->Find("bg/btn_audio/close");
  ShowSwitches();
}

void OptionPanel::OnEnable() {
  if (!isInit) return;
  ShowSwitches();
  OverlayTools::Grow(bg, dim_);
}

void OptionPanel::OnDisable() {
  if (bg == nullptr) return;
  // The tween has to go first: a grow still running would write its own scale over the zero set
  // next.
  engine::tw::Kill(bg);
  bg->SetLocalScale({0, 0, 0});
}

void OptionPanel::ShowSwitches() {
  ShowState(vibrate_open, vibrate_close, PD::isVibrate);
  ShowState(audio_open, audio_close, PD::isAudio);
  if (language_text) language_text->text = PlayerOptions::language == GameLanguage::ch ? "中文" : "English";
}

void OptionPanel::ChangeLanguage() {
  // Every language other than ch counts as English, here as in the label, so the button leads from
  // it to ch.
  PlayerOptions::SetLanguage(PlayerOptions::language == GameLanguage::ch ? GameLanguage::en : GameLanguage::ch);
  ShowSwitches();
  OpenClick();
}

void OptionPanel::CloseOrOpenVibrate() {
  // Change before redrawing: ShowSwitches reads PD::isVibrate and would otherwise leave the old
  // picture up.
  PD::ChangeVibrate();
  ShowSwitches();
  OpenClick();
}

void OptionPanel::CloseOrOpenAudio() {
  PD::ChangeAudio();
  ShowSwitches();
  OpenClick();
}

void OptionPanel::OpenAddress(const char* setting_key) {
  OpenClick();
  OverlayTools::OpenAddress(setting_key);
}

// The home screen comes back at once; hiding the panel puts its content back to nothing.
void OptionPanel::Close() {
  // The result is not looked at: the home screen is opened whether or not a page was shown.
  OverlayTools::Page("store");
  OverlayTools::Open("StartPanel", Pebblekit::UIAnimType::NONE);
}
