#include "shell/SaveNotice.h"

#include <cstdio>

#include "data/ExtraWords.h"
#include "engine/SqlitePrefStore.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/DesktopUi.h"

namespace {
SaveNotice*& CurrentCard() {
  static SaveNotice* card = nullptr;
  return card;
}
SaveNotice*& CurrentWriteStrip() {
  static SaveNotice* strip = nullptr;
  return strip;
}
}  // namespace

SaveNotice* SaveNotice::Show(const std::vector<SaveFile::Sentence>& says, Kind kind) {
  engine::Node* root = DesktopUi::NewScreen(kind == Kind::CARD ? "SaveNoticeCard" : "SaveNoticeStrip");
  if (root == nullptr) return nullptr;
  auto* self = root->AddComponent<SaveNotice>();
  self->kind = kind;
  self->says = says;
  if (kind == Kind::STRIP) {
    root->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    engine::Node* back = DesktopUi::Box(root, "back", {0.5f, 1.f}, {0, 0}, {engine::Canvas::kWidth, 200},
                                        engine::Color::FromHex("#7a1f1fe8"));
    back->GetComponent<engine::Image>()->raycastTarget = false;
    self->body_ = DesktopUi::Label(back, "Text", {0.5f, 0.5f}, {0, 0}, {1020, 190}, "", 28);
    self->Words();
    return self;
  }
  if (CurrentCard()) CurrentCard()->Close();
  DesktopUi::Fill(root, "dim", engine::Color::FromHex("#000000c0"));
  engine::Node* panel = DesktopUi::Box(root, "panel", {0.5f, 0.5f}, {0, 0}, {900, 860}, engine::Color::White(),
                                       "art/ui/panel_frame");
  self->title_ = DesktopUi::Label(panel, "title", {0.5f, 1.f}, {0, -110}, {780, 90}, "", 52);
  self->body_ = DesktopUi::Label(panel, "Text", {0.5f, 0.5f}, {0, 10}, {760, 460}, "", 34);
  engine::Ref<SaveNotice> ref(self);
  // A blank label so that the button has its text node; Words fills it.
  engine::Button* ok = DesktopUi::ButtonNode(panel, "btn_ok", {0.5f, 0.f}, {0, 90}, {360, 130}, "art/ui/btn_primary",
                                             " ", [ref] {
                                               if (ref) ref->Close();
                                             });
  if (engine::Node* label = ok->node()->Find("Text")) self->ok_ = label->GetComponent<engine::Text>();
  self->Words();
  CurrentCard() = self;
  return self;
}

// The store's reason for a failed write, in the player's words where it is one we know; the
// store's own text (English) otherwise.
std::string SaveNotice::Reason(const std::string& write_error) {
  static const std::pair<const char*, ExtraWord> known[] = {
      {"database or disk is full", SAVE_REASON_FULL},
      {"attempt to write a readonly database", SAVE_REASON_READ_ONLY},
      {"disk I/O error", SAVE_REASON_IO},
  };
  for (const auto& [text, word] : known)
    if (write_error.find(text) != std::string::npos) return GameLanguage::GetWords(word);
  return GameLanguage::current == GameLanguage::ch ? GameLanguage::GetWords(SAVE_REASON_IO) : write_error;
}

void SaveNotice::Words() {
  shown_in_ = GameLanguage::current;
  std::vector<SaveFile::Sentence> shown = says;
  for (SaveFile::Sentence& s : shown)
    if (s.word == SAVE_WRITE_FAILED && !s.args.empty()) s.args[0] = Reason(s.args[0]);
  if (body_) body_->text = SaveFile::Say(shown);
  if (title_) title_->text = GameLanguage::GetWords(SAVE_REPAIRED_TITLE);
  if (ok_) ok_->text = GameLanguage::GetWords(BUTTON_OK);
}

void SaveNotice::ShowOpened(const SaveFile::Opened& opened) {
  if (opened.notice.empty()) return;
  std::fprintf(stderr, "delvora: %s\n", opened.notice.c_str());
  Show(opened.says, opened.store && opened.store->ok() ? Kind::CARD : Kind::STRIP);
}

void SaveNotice::FollowStore(engine::World& world, std::shared_ptr<engine::SqlitePrefStore> store) {
  world.AddHook(engine::World::Phase::END_OF_FRAME, [store = std::move(store)](engine::World&) {
    if (store->ok()) FollowWrites(store->write_error());
  });
}

void SaveNotice::CloseCard() {
  if (SaveNotice* card = Card()) card->Close();
}

SaveNotice* SaveNotice::Card() { return CurrentCard(); }
SaveNotice* SaveNotice::WriteStrip() { return CurrentWriteStrip(); }

void SaveNotice::FollowWrites(const std::string& write_error) {
  SaveNotice*& strip = CurrentWriteStrip();
  if (write_error.empty()) {
    if (strip) strip->Close();
    return;
  }
  if (strip && strip->says.size() == 1 && strip->says[0].args == std::vector<std::string>{write_error}) return;
  if (strip) strip->Close();
  strip = Show({{SAVE_WRITE_FAILED, {write_error}}}, Kind::STRIP);
}

void SaveNotice::Close() {
  if (CurrentCard() == this) CurrentCard() = nullptr;
  if (CurrentWriteStrip() == this) CurrentWriteStrip() = nullptr;
  engine::Node::Destroy(node());
}

void SaveNotice::LateUpdate() {
  if (shown_in_ != GameLanguage::current) Words();
  // Screens made after the notice (the game scene, the panels) would draw over it.
  if (engine::World* w = engine::World::Current(); w && !w->roots().empty() && w->roots().back().get() != node())
    w->RaiseRoot(node());
}

void SaveNotice::OnDestroy() {
  if (CurrentCard() == this) CurrentCard() = nullptr;
  if (CurrentWriteStrip() == this) CurrentWriteStrip() = nullptr;
}
