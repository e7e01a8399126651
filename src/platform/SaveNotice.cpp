/*
 * Builds the strip or the card as its own root canvas and keeps it the last root, drawn over the
 * others. A single shared slot holds the current card; strips never enter it. Close and OnDestroy
 * both empty the slot, so it does not outlast its card whichever way the node goes.
 */
#include "platform/SaveNotice.h"

#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/DesktopUi.h"

namespace {
SaveNotice*& CurrentCard() {
  static SaveNotice* card = nullptr;
  return card;
}
}  // namespace

SaveNotice* SaveNotice::Show(const std::string& text, Kind kind) {
  engine::Node* root = DesktopUi::NewScreen(kind == Kind::CARD ? "SaveNoticeCard" : "SaveNoticeStrip");
  if (root == nullptr) return nullptr;
  auto* self = root->AddComponent<SaveNotice>();
  self->kind = kind;
  self->text = text;
  if (kind == Kind::STRIP) {
    // The strip stays up during play, so taps must pass through to the game.
    root->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    engine::Node* back = DesktopUi::Box(root, "back", {0.5f, 1.f}, {0, 0}, {1080, 120},
                                        engine::Color::FromHex("#7a1f1fe8"));
    back->GetComponent<engine::Image>()->raycastTarget = false;
    DesktopUi::Label(back, "Text", {0.5f, 0.5f}, {0, 0}, {1020, 110}, text, 28);
    return self;
  }
  // The old card has to close before the slot takes the new one, or Close would destroy the card
  // being built.
  if (CurrentCard()) CurrentCard()->Close();
  DesktopUi::Fill(root, "dim", engine::Color::FromHex("#000000c0"));
  engine::Node* panel = DesktopUi::Box(root, "panel", {0.5f, 0.5f}, {0, 0}, {900, 760}, engine::Color::White(),
                                       "art/ui/panel_frame");
  DesktopUi::Label(panel, "title", {0.5f, 1.f}, {0, -110}, {780, 90}, "Your save was repaired", 52);
  DesktopUi::Label(panel, "Text", {0.5f, 0.5f}, {0, 20}, {760, 360}, text, 34);
  // The button's listener checks this reference, so a click after the card is gone does nothing.
  engine::Ref<SaveNotice> ref(self);
  DesktopUi::ButtonNode(panel, "btn_ok", {0.5f, 0.f}, {0, 90}, {360, 130}, "art/ui/btn_primary", "OK", [ref] {
    if (ref) ref->Close();
  });
  CurrentCard() = self;
  return self;
}

SaveNotice* SaveNotice::Card() { return CurrentCard(); }

void SaveNotice::Close() {
  // Emptied here so that Card() stops returning this card at once.
  if (CurrentCard() == this) CurrentCard() = nullptr;
  engine::Node::Destroy(node());
}

// Screens made after the notice (the game scene, the panels) would draw over it.
void SaveNotice::LateUpdate() {
  if (engine::World* w = engine::World::Current(); w && !w->roots().empty() && w->roots().back().get() != node())
    w->RaiseRoot(node());
}

void SaveNotice::OnDestroy() {
  // The comparison keeps an older card's destruction from clearing a newer card's slot.
  if (CurrentCard() == this) CurrentCard() = nullptr;
}
