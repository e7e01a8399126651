/*
 * Builds node trees in code, from a root canvas down to images, texts and buttons. NewScreen makes
 * the root, Fill, Box and Label hang children under it, and ButtonNode combines a Box, a Label and
 * a click listener. ShowBanner puts these together and finds its earlier strip again by node name,
 * so no pointer to it is kept here.
 */
#include "platform/DesktopUi.h"

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "engine/render/Sprite.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Both anchors and the pivot share one point, so sizeDelta is the full size and pos runs from that
// point of the parent to the same point of the child. With anchor {0.5, 1} and pos {0, -200}, the
// child's top edge lies 200 units below the parent's top.
engine::RectTransform* Rect(engine::Node* n, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
  auto* rt = n->AddComponent<engine::RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return rt;
}

engine::Image* Paint(engine::Node* n, engine::Color color, const std::string& sprite) {
  auto* image = n->AddComponent<engine::Image>();
  image->color = color;
  // Without a sprite the image stays a plain rectangle of the colour.
  if (!sprite.empty()) image->sprite = engine::Sprites::Get(sprite);
  return image;
}

}  // namespace

engine::Node* DesktopUi::NewScreen(const std::string& name) {
  engine::World* w = engine::World::Current();
  // Callers must check for null before adding children, since the other builders use their parent
  // unchecked.
  if (w == nullptr) return nullptr;
  engine::Node* root = w->CreateRoot(name);
  root->AddComponent<engine::Canvas>();
  // The root outlives a scene switch, so whoever made it has to destroy it.
  root->DontDestroyOnLoad();
  return root;
}

engine::Node* DesktopUi::Fill(engine::Node* parent, const std::string& name, engine::Color color,
                              const std::string& sprite) {
  engine::Node* n = parent->CreateChild(name);
  n->AddComponent<engine::RectTransform>()->Stretch();
  Paint(n, color, sprite);
  return n;
}

engine::Node* DesktopUi::Box(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                             engine::Vec2 size, engine::Color color, const std::string& sprite) {
  engine::Node* n = parent->CreateChild(name);
  Rect(n, anchor, pos, size);
  Paint(n, color, sprite);
  return n;
}

engine::Text* DesktopUi::Label(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                               engine::Vec2 size, const std::string& text, float font_size) {
  engine::Node* n = parent->CreateChild(name);
  Rect(n, anchor, pos, size);
  auto* t = n->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = font_size;
  t->outlineColor = engine::Color::FromHex("#23284a");
  t->outlineWidth = 3.f;
  return t;
}

engine::Button* DesktopUi::ButtonNode(engine::Node* parent, const std::string& name, engine::Vec2 anchor,
                                      engine::Vec2 pos, engine::Vec2 size, const std::string& sprite,
                                      const std::string& label, std::function<void()> fn) {
  engine::Node* n = Box(parent, name, anchor, pos, size, engine::Color::White(), sprite);
  // The text scales with the button: a height of 130 gives a font size of 46.8. It sits 6 units
  // above the centre.
  if (!label.empty()) Label(n, "Text", {0.5f, 0.5f}, {0, 6}, size, label, size.y * 0.36f);
  auto* b = n->AddComponent<engine::Button>();
  // fn lives as long as the button's listener, so whatever it captures must last that long or be
  // checked when it runs.
  b->onClick.AddListener(std::move(fn));
  return b;
}

void DesktopUi::ShowBanner(bool on) {
  engine::World* w = engine::World::Current();
  if (w == nullptr) return;
  // Removing the old strip first keeps repeated calls with true from stacking banners.
  if (engine::Node* old = w->FindNodeByName(kBannerName)) engine::Node::Destroy(old);
  if (!on) return;
  engine::Node* root = NewScreen(kBannerName);
  engine::Node* strip = Box(root, "strip", {0.5f, 0.f}, {0, 0}, {engine::Canvas::kWidth, 150}, engine::Color::White(), "art/ui/banner");
  strip->GetComponent<engine::Image>()->raycastTarget = true;
  Label(strip, "Text", {0.5f, 0.5f}, {0, 0}, {1000, 120}, GameLanguage::GetWords(AD_BANNER), 40);
}
