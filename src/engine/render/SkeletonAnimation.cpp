/*
 * Plays keyframed clips on the nodes below the skeleton's own. AddClip splits a flat key list into
 * tracks by part and channel; Play, SetTime, SetMirror and Update change the state and call Apply,
 * which works out local transforms from rest poses and sampled keys. Resolve binds part names to
 * nodes and records rest poses and authored sorting orders; it runs at Awake, and again on demand
 * while resolved_ is false. Load only stores clips and settings, which reach the nodes from Awake
 * on.
 */
#include "engine/render/SkeletonAnimation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/Time.h"

namespace engine {
namespace {

template <typename T>
T Interpolate(const T& a, const T& b, float f);
template <>
float Interpolate(const float& a, const float& b, float f) {
  return a + (b - a) * f;
}
template <>
Vec2 Interpolate(const Vec2& a, const Vec2& b, float f) {
  return a + (b - a) * f;
}

// Linear between the keys around t; held flat before the first and after the last.
template <typename S>
auto Evaluate(const std::vector<S>& keys, float t) {
  // The keys must be sorted and not empty, which AddClip and the checks in Apply see to. Keys (0,
  // 10) and (2, 20) at t = 0.5 give 12.5.
  if (t <= keys.front().t) return keys.front().v;
  if (t >= keys.back().t) return keys.back().v;
  // The first key later than t; the two returns above ensure that it exists and has a key before
  // it. Of several keys at one time the last becomes lo, so the value jumps there instead of
  // sliding.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const S& k) { return x < k.t; });
  auto lo = hi - 1;
  const float span = hi->t - lo->t;
  return span <= 0 ? hi->v : Interpolate(lo->v, hi->v, (t - lo->t) / span);
}

template <typename S>
void SortKeys(std::vector<S>& keys) {
  // Stable, so keys with equal times keep their authored order and the one written last holds from
  // that time on.
  std::stable_sort(keys.begin(), keys.end(), [](const S& a, const S& b) { return a.t < b.t; });
}

void CollectSprites(Node* n, std::vector<SpriteRenderer*>& out) {
  for (const auto& c : n->components())
    if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) out.push_back(sr);
  for (int i = 0; i < n->ChildCount(); ++i) CollectSprites(n->GetChild(i), out);
}

}  // namespace

void SkeletonAnimation::AddClip(const std::string& name, const Clip& clip) {
  BuiltClip built;
  built.duration = clip.duration;
  built.loop = clip.loop;
  for (const Key& k : clip.keys) {
    Track& tr = built.tracks[k.part];
    if (k.pos) tr.pos.push_back({k.t, *k.pos});
    if (k.rot) tr.rot.push_back({k.t, *k.rot});
    if (k.scale) tr.scale.push_back({k.t, *k.scale});
  }
  for (auto& [part, tr] : built.tracks) {
    SortKeys(tr.pos);
    SortKeys(tr.rot);
    SortKeys(tr.scale);
  }
  clips_[name] = std::move(built);
  // The clip may name parts that are not bound yet; the next Apply resolves again and adds them.
  resolved_ = false;
}

bool SkeletonAnimation::HasClip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

bool SkeletonAnimation::Play(std::string_view name) {
  auto it = clips_.find(name);
  return Play(name, it != clips_.end() ? it->second.loop : false);
}

bool SkeletonAnimation::Play(std::string_view name, bool loop) {
  if (!HasClip(name)) {
    Log::Error("{}: no animation clip \"{}\"", node() ? node()->Path() : std::string("skeleton"), name);
    return false;
  }
  current_ = std::string(name);
  loop_ = loop;
  time_ = 0;
  // Shows the first pose at once instead of at the next Update.
  Apply();
  return true;
}

bool SkeletonAnimation::isComplete() const {
  auto it = clips_.find(current_);
  return it != clips_.end() && !loop_ && time_ >= it->second.duration;
}

void SkeletonAnimation::SetTime(float t) {
  time_ = t;
  Apply();
}

void SkeletonAnimation::SetMirror(bool on) {
  if (mirror_ == on) return;
  mirror_ = on;
  Apply();
}

void SkeletonAnimation::SetDrawOrderBase(int base) {
  draw_order_base_ = base;
  draw_order_set_ = true;
  ApplyDrawOrder();
}

void SkeletonAnimation::Awake() {
  Resolve();
  if (current_.empty() && !defaultClip.empty()) Play(defaultClip);
  else Apply();
}

void SkeletonAnimation::Update() {
  auto it = clips_.find(current_);
  if (it == clips_.end()) return;
  const float duration = it->second.duration;
  time_ += Time::deltaTime() * timeScale;
  // fmod carries the overshoot into the next round: 2.25 in a 2 s clip becomes 0.25. A looping
  // clip of zero length goes to the clamp instead, as fmod by zero gives NaN.
  if (loop_ && duration > 0) time_ = std::fmod(time_, duration);
  else if (time_ > duration) time_ = duration;
  Apply();
}

SkeletonAnimation::Part* SkeletonAnimation::FindPart(std::string_view path) {
  for (Part& p : parts_)
    if (p.path == path) return &p;
  return nullptr;
}

void SkeletonAnimation::Resolve() {
  if (node() == nullptr) return;
  // Rest poses are taken once per part: re-resolving must not mistake an animated pose for rest.
  for (int i = 0; i < node()->ChildCount(); ++i) {
    // Direct children become parts even when no clip names them, because mirroring has to move
    // them too.
    Node* c = node()->GetChild(i);
    if (FindPart(c->name())) continue;
    parts_.push_back({c->name(), c, true, c->localPosition(), c->localEulerAngles(), c->localScale()});
  }
  for (const auto& [name, clip] : clips_)
    for (const auto& [path, track] : clip.tracks) {
      if (FindPart(path)) continue;
      Node* n = node()->Find(path);
      if (n == nullptr) n = node()->FindDeep(path);
      if (n == nullptr) {
        Log::Error("{}: clip \"{}\" animates a missing part \"{}\"", node()->Path(), name, path);
        continue;
      }
      // Whether the part is direct is read from its real parent, since the lookup may end at a
      // deeper node.
      parts_.push_back({path, n, n->parent() == node(), n->localPosition(), n->localEulerAngles(), n->localScale()});
    }
  // Not taken again once filled: after a base of 100 is applied, an authored 3 reads 103, and
  // recording that as authored would give 203 next time.
  if (layers_.empty()) {
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < node()->ChildCount(); ++i) CollectSprites(node()->GetChild(i), sprites);
    for (SpriteRenderer* sr : sprites) layers_.push_back({sr, sr->sortingOrder});
  }
  // Set even if parts were missing, so their errors come once per resolve and not every frame.
  resolved_ = true;
  if (draw_order_set_)
    for (const Layer& l : layers_)
      if (SpriteRenderer* sr = l.sprite.get()) sr->sortingOrder = draw_order_base_ + l.authored_order;
}

void SkeletonAnimation::Apply() {
  if (node() == nullptr) return;
  if (!resolved_) Resolve();
  auto it = clips_.find(current_);
  const BuiltClip* clip = it == clips_.end() ? nullptr : &it->second;
  for (Part& p : parts_) {
    Node* n = p.node.get();
    if (n == nullptr) continue;
    // Starting from rest on every pass keeps offsets from adding up and clears what a previous
    // clip left behind. Keys replace the rest x and y instead of adding to them; z stays at rest.
    Vec3 pos = p.rest_pos, rot = p.rest_rot, scale = p.rest_scale;
    if (clip) {
      if (auto tr = clip->tracks.find(p.path); tr != clip->tracks.end()) {
        const Track& t = tr->second;
        if (!t.pos.empty()) {
          const Vec2 v = Evaluate(t.pos, time_);
          pos = {v.x, v.y, pos.z};
        }
        if (!t.rot.empty()) rot.z = Evaluate(t.rot, time_);
        if (!t.scale.empty()) {
          const Vec2 v = Evaluate(t.scale, time_);
          scale = {v.x, v.y, scale.z};
        }
      }
    }
    // Mirroring the rig about x = 0 is, for each top part, x -> -x, angle -> -angle, and a
    // flipped x scale; deeper parts follow their parents.
    if (mirror_ && p.direct) {
      pos.x = -pos.x;
      rot.z = -rot.z;
      scale.x = -scale.x;
    }
    n->SetLocalPosition(pos);
    n->SetLocalEulerAngles(rot);
    n->SetLocalScale(scale);
  }
}

void SkeletonAnimation::ApplyDrawOrder() {
  if (node() == nullptr) return;
  if (!resolved_) Resolve();
  for (const Layer& l : layers_)
    if (SpriteRenderer* sr = l.sprite.get()) sr->sortingOrder = draw_order_base_ + l.authored_order;
}

void SkeletonAnimation::Load(const nlohmann::json& f, TemplateContext& ctx) {
  if (auto clips = f.find("clips"); clips != f.end()) {
    for (const auto& [name, c] : clips->items()) {
      Clip clip;
      clip.duration = c.value("duration", 0.f);
      clip.loop = c.value("loop", true);
      if (auto keys = c.find("keys"); keys != c.end())
        for (const auto& k : *keys) {
          Key key;
          key.part = k.at("part").get<std::string>();
          key.t = k.value("t", 0.f);
          if (auto v = k.find("pos"); v != k.end()) key.pos = TemplateContext::ToVec2(*v);
          if (auto v = k.find("rot"); v != k.end()) key.rot = v->get<float>();
          if (auto v = k.find("scale"); v != k.end()) key.scale = TemplateContext::ToVec2(*v);
          // A duration of 0 turns the upper limit off; the small margin forgives rounding in the
          // key times. A failing key ends the whole load, though clips added before it stay.
          if (key.t < 0 || (clip.duration > 0 && key.t > clip.duration + 1e-4f)) {
            ctx.Fail("clip \"" + name + "\": key time " + std::to_string(key.t) + " outside 0.." +
                     std::to_string(clip.duration));
            return;
          }
          clip.keys.push_back(std::move(key));
        }
      AddClip(name, clip);
    }
  }
  // Read after the clips, as HasClip must already know them.
  if (auto d = f.find("default"); d != f.end()) {
    defaultClip = d->get<std::string>();
    if (!HasClip(defaultClip)) ctx.Fail("default clip \"" + defaultClip + "\" is not among the clips");
  }
  if (auto m = f.find("mirror"); m != f.end()) mirror_ = m->get<bool>();
  if (auto b = f.find("drawOrderBase"); b != f.end()) {
    draw_order_base_ = b->get<int>();
    draw_order_set_ = true;
  }
}

}  // namespace engine
