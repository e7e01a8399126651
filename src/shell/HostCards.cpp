/*
 * Builds the pause card and the key card as node trees and returns their roots, which the caller
 * keeps and destroys. Both go through Frame for the dim, panel and ribbon and through KeyList for
 * the lines. Buttons, list and hint hang from the panel's top or bottom edge by fixed offsets, and
 * the panel's height is summed from the same numbers, so a changed size has to change in both
 * places. ShowSound finds its label by node path, which makes the node names part of the contract.
 */
#include "shell/HostCards.h"

#include <string>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/DesktopUi.h"

namespace {

constexpr float kWidth = 900;
constexpr float kHead = 150;  // the frame's blue head and the ribbon over it
constexpr float kLine = 54, kLineSize = 32;
const engine::Color kInk = engine::Color::FromHex("#5a3a1a");

// panel is set only when a root was made, so callers test the returned root before they touch it.
engine::Node* Frame(const char* name, float height, int32_t title, engine::Node*& panel) {
  engine::Node* root = DesktopUi::NewScreen(name);
  if (root == nullptr) return nullptr;
  DesktopUi::Fill(root, "dim", engine::Color::FromHex("#000000a0"));
  panel = DesktopUi::Box(root, "card", {0.5f, 0.5f}, {0, 0}, {kWidth, height}, engine::Color::White(),
                         "art/ui/panel_frame");
  engine::Node* ribbon = DesktopUi::Box(panel, "ribbon", {0.5f, 1.f}, {0, 70}, {700, 150}, engine::Color::White(),
                                        "art/ui/panel_ribbon");
  // Decoration only: it stays out of the pointer's hit test, as the inset in KeyList does.
  ribbon->GetComponent<engine::Image>()->raycastTarget = false;
  engine::Text* t = DesktopUi::Label(ribbon, "Text", {0.5f, 0.5f}, {0, 6}, {560, 96}, GameLanguage::GetWords(title), 52);
  t->outlineColor = engine::Color::FromHex("#7a1a10");
  t->outlineWidth = 5;
  return root;
}

// The key list on the frame's inset, from top down; returns its height.
float KeyList(engine::Node* panel, float top) {
  const auto& keys = HostCards::KeyMap();
  // One row per key and 48 to spare: 12 keys give 12 * 54 + 48 = 696. Pause and Keys repeat this
  // sum because they need it before the panel exists.
  const float h = kLine * float(keys.size()) + 48;
  engine::Node* inset = DesktopUi::Box(panel, "keys", {0.5f, 1.f}, {0, -top}, {kWidth - 120, h}, engine::Color::White(),
                                       "art/ui/panel_inset");
  inset->GetComponent<engine::Image>()->raycastTarget = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    engine::Text* line = DesktopUi::Label(inset, "line" + std::to_string(i), {0.5f, 1.f},
                                          {0, -30 - kLine * float(i)}, {kWidth - 170, kLine},
                                          GameLanguage::GetWords(keys[i]), kLineSize);
    line->color = kInk;
    line->outlineWidth = 0;
  }
  return h;
}

}  // namespace

const std::vector<int32_t>& HostCards::KeyMap() {
  // The order here is the order on the cards. A further id makes both cards one row taller, as
  // their heights come from size().
  static const std::vector<int32_t> lines = {KEY_STEER,  KEY_FOCUS, KEY_MAIN,   KEY_BACK,       KEY_PAUSE,
                                             KEY_SOUND,  KEY_VOLUME, KEY_HELP, KEY_FRAMES, KEY_FULLSCREEN,
                                             KEY_PAD_STEER, KEY_PAD_BUTTONS};
  return lines;
}

engine::Node* HostCards::Pause(std::function<void()> resume, std::function<void()> sound) {
  const float list = kLine * float(KeyMap().size()) + 48;
  // From the top down: head, Resume, gap, sound switch, gap, list, room for the hint. With 12 keys
  // that is 150 + 150 + 24 + 130 + 36 + 696 + 110 = 1296.
  const float height = kHead + 150 + 24 + 130 + 36 + list + 110;
  engine::Node* panel = nullptr;
  engine::Node* root = Frame(kPauseName, height, PAUSED, panel);
  if (root == nullptr) return nullptr;
  DesktopUi::ButtonNode(panel, "btn_resume", {0.5f, 1.f}, {0, -kHead}, {460, 150}, "art/ui/btn_primary",
                        GameLanguage::GetWords(RESUME), std::move(resume));
  // The offset 174 is Resume's 150 plus the gap of 24. The blank label is overwritten by ShowSound
  // once the tree stands.
  DesktopUi::ButtonNode(panel, "btn_sound", {0.5f, 1.f}, {0, -kHead - 174}, {460, 130}, "art/ui/btn_secondary", " ",
                        std::move(sound));
  KeyList(panel, kHead + 174 + 130 + 36);
  engine::Text* hint = DesktopUi::Label(panel, "hint", {0.5f, 0.f}, {0, 44}, {kWidth - 120, 56},
                                        GameLanguage::GetWords(PAUSE_HINT), 30);
  hint->color = kInk;
  hint->outlineWidth = 0;
  ShowSound(root);
  return root;
}

engine::Node* HostCards::Keys(std::function<void()> ok) {
  const float list = kLine * float(KeyMap().size()) + 48;
  // With 12 keys 150 + 696 + 36 + 130 + 60 = 1072; the last three are the gap, the button and the
  // margin under it.
  const float height = kHead + list + 36 + 130 + 60;
  engine::Node* panel = nullptr;
  engine::Node* root = Frame(kHelpName, height, KEYS_TITLE, panel);
  if (root == nullptr) return nullptr;
  KeyList(panel, kHead);
  DesktopUi::ButtonNode(panel, "btn_ok", {0.5f, 0.f}, {0, 60}, {360, 130}, "art/ui/btn_primary",
                        GameLanguage::GetWords(BUTTON_OK), std::move(ok));
  return root;
}

void HostCards::ShowSound(engine::Node* pause_card) {
  // A null card is accepted, since the sound can be switched with no pause card up. The path
  // repeats the names given in Frame and Pause; after a rename the lookup misses and the label
  // silently stays as it was.
  engine::Node* label = pause_card ? pause_card->Find("card/btn_sound/Text") : nullptr;
  if (auto* t = label ? label->GetComponent<engine::Text>() : nullptr)
    t->text = GameLanguage::GetWords(PlayerDataManager::isAudio ? SOUND_ON : SOUND_OFF);
}
