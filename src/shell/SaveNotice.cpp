#include "shell/SaveNotice.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/ExtraWords.h"
#include "engine/SqlitePrefStore.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextRuns.h"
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

// The strips up, top down. They take a band of their own above the screens, as a phone's
// status bar does, so they hide none of the coin bars, buttons and titles at the top.
std::vector<SaveNotice*>& Strips() {
  static std::vector<SaveNotice*> strips;
  return strips;
}
// At the legibility floor on a 540-wide phone, as the screens' smallest labels are.
constexpr float kStripFont = 28;
constexpr float kStripPad = 6;
// Two lines and their padding: Chinese and most English wrap to two; without the font, this.
constexpr float kStripMinHeight = 96;
constexpr float kStripTextWidth = engine::Canvas::kWidth - 32;
// The most band the screens give up (three lines): shrunk any further, their smallest labels
// (30 units) would fall under the floor. A longer text (four lines: a long path in the words)
// reaches over the top of the screens instead, where they leave a margin of 30 units free.
constexpr float kMaxBand = 126;

// The strips' canvas shrinks as the screens do on a wider output.
float StripScale() { return std::min(1.f, engine::Canvas::Size().y / engine::Canvas::kLayoutMinHeight); }

// How tall the label's text draws at this output, in its own units (0 without the font): its
// lines wrapped as the label wraps them, at the output's pixels per canvas unit.
float TextHeight(const engine::Text& t) {
  const float k = engine::Canvas::PixelScale();
  const int px = int(std::lround(t.fontSize * k));
  TTF_Font* font = px > 0 ? engine::Font::Get(t.bold, px) : nullptr;
  if (font == nullptr || t.text.empty()) return 0;
  std::vector<std::string> lines;
  engine::Text::Wrap(font, t.text, int(std::floor(kStripTextWidth * k)), lines);
  int skip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
  if (TTF_Font* cjk = engine::TextRuns::NeedsFallback(font, t.text) ? engine::Font::FallbackFor(font) : nullptr) {
    skip = std::max(skip, TTF_FontLineSkip(cjk));
    height = std::max(height, TTF_FontHeight(cjk));
  }
  const float outline = t.outlineWidth > 0 ? std::max(1.f, std::round(t.outlineWidth * k)) : 0.f;
  return (float(int(lines.size()) - 1) * float(skip) + float(height) + 2 * outline) / k;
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
    if (auto* canvas = root->GetComponent<engine::Canvas>()) {
      canvas->overTopBand = true;
      canvas->Fit();
    }
    engine::Node* back = DesktopUi::Box(root, "back", {0.5f, 1.f}, {0, 0}, {engine::Canvas::kWidth, kStripMinHeight},
                                        engine::Color::FromHex("#7a1f1fe8"));
    back->GetComponent<engine::Image>()->raycastTarget = false;
    self->back_ = back->GetComponent<engine::RectTransform>();
    self->body_ = DesktopUi::Label(back, "Text", {0.5f, 0.5f}, {0, 0},
                                   {kStripTextWidth, kStripMinHeight - 2 * kStripPad}, "", kStripFont);
    self->Words();
    Strips().push_back(self);
    PlaceStrips();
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
  Forget();
  engine::Node::Destroy(node());
}

void SaveNotice::Forget() {
  if (CurrentCard() == this) CurrentCard() = nullptr;
  if (CurrentWriteStrip() == this) CurrentWriteStrip() = nullptr;
  auto& strips = Strips();
  if (std::erase(strips, this) > 0) PlaceStrips();
}

float SaveNotice::StripHeight() {
  if (body_ == nullptr) return kStripMinHeight;
  // Measured again only when the words, the output or the CJK font (the browser fetches it once
  // Chinese is chosen) change.
  const engine::Vec2 output = engine::Canvas::OutputSize();
  const std::string& cjk = engine::Font::FallbackFile();
  if (body_->text != measured_text_ || output.x != measured_for_.x || output.y != measured_for_.y ||
      cjk != measured_cjk_) {
    measured_text_ = body_->text;
    measured_for_ = output;
    measured_cjk_ = cjk;
    height_ = std::max(kStripMinHeight, TextHeight(*body_) + 2 * kStripPad);
  }
  return height_;
}

void SaveNotice::PlaceStrips() {
  float top = 0;
  for (SaveNotice* strip : Strips()) {
    if (strip->back_ == nullptr) continue;
    const float h = strip->StripHeight();
    strip->back_->sizeDelta = {engine::Canvas::kWidth, h};
    strip->back_->SetAnchoredPosition({0, -top});
    if (strip->body_) {
      if (auto* rt = strip->body_->node()->GetComponent<engine::RectTransform>())
        rt->sizeDelta = {kStripTextWidth, h - 2 * kStripPad};
    }
    top += h;
  }
  engine::Canvas::SetTopBand(std::min(top, kMaxBand) * StripScale());
}

void SaveNotice::LateUpdate() {
  if (shown_in_ != GameLanguage::current) Words();
  if (kind == Kind::STRIP) PlaceStrips();
  // Screens made after the notice (the game scene, the panels) would draw over it.
  if (engine::World* w = engine::World::Current(); w && !w->roots().empty() && w->roots().back().get() != node())
    w->RaiseRoot(node());
}

void SaveNotice::OnDestroy() { Forget(); }
