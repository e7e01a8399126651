/*
 * Moves values such as positions, colours and opacity from a start to an end over time and reports
 * progress through callbacks. The tw functions pair a getter and a setter in a ValueTween, and
 * Make registers it with the TweenManager of the owner's world. The manager ticks its tweens after
 * the world's update; Tick waits out the delay, Start reads the starting value, and Seek turns
 * elapsed time into a loop and a fraction, applies the eased value and fires the callbacks.
 * Finishing or killing a tween also settles the routines that await it through TweenAwaiter.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/render/Camera.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/RoutineTask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {
// Shared by all tweens. Seek reads it on each step, so a change reaches tweens already running,
// while PopIn and PopOut choose their form once, when called.
bool g_calm = false;
}  // namespace

void Tween::SetCalm(bool calm) { g_calm = calm; }
bool Tween::calm() { return g_calm; }
namespace {

// Frame times are sums of float steps: without a little slack a 0.5 s tween at 60 fps could
// end one frame late.
constexpr double kEpsilon = 1e-6;

float Sum(float a, float b) { return a + b; }
Vec3 Sum(Vec3 a, Vec3 b) { return a + b; }
// Alpha is added too and nothing is clamped: 0.9 plus 0.3 gives 1.2.
Color Sum(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// The same angle as from, moved by whole turns to lie within 180° of to.
float Nearest(float from, float to) {
  // From 350 to 10, d is -340, which becomes 20, so the result is -10: the turn then runs 20°
  // forward instead of 340° back.
  float d = std::fmod(to - from, 360.f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return to - d;
}

// The typed half of a tween: the base class decides when and how far, this class turns that into a
// value for the setter.
template <typename T>
class ValueTween final : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;
  using Adjust = std::function<void(T& start, T end)>;

  ValueTween(Node* owner, Component* component, float seconds, Getter getter, Setter setter, T from, T to)
      : Tween(owner, component, seconds), getter_(std::move(getter)), setter_(std::move(setter)), from_(from),
        to_(to) {}
  void SetAdjust(Adjust a) { adjust_ = std::move(a); }

 protected:
  // Runs from Start, after any delay, so a getter sees the value as it is then, not as it was when
  // the tween was made. With a start of 2 and to_ at 5, a relative tween ends at 7, any other at
  // 5.
  void Begin(bool relative) override {
    start_ = getter_ ? getter_() : from_;
    end_ = relative ? Sum(start_, to_) : to_;
    // A relative end is already measured from the start, so it is left alone: a turn by 270° must
    // not be shortened to 90° the other way.
    if (adjust_ && !relative) adjust_(start_, end_);
  }
  void Apply(float t, float e) override {
    if (!setter_) return;
    // Both ends are set exactly, whatever the ease gives there, so no rounding error stays behind
    // in the target.
    if (t >= 1)
      setter_(end_);
    else if (t <= 0)
      setter_(start_);
    else
      setter_(Lerp(start_, end_, e));
  }

 private:
  Getter getter_;
  Setter setter_;
  Adjust adjust_;
  T from_, to_;
  T start_{}, end_{};
};

// A node that is in no world yet falls back to the current one, which may be null.
World* WorldOf(const Node* n) {
  if (n && n->world()) return n->world();
  return World::Current();
}

template <typename T>
std::shared_ptr<ValueTween<T>> Make(Node* owner, Component* component, float seconds,
                                    std::function<T()> getter, std::function<void(T)> setter, T from, T to) {
  // The manager shares ownership, so a caller may drop the returned pointer and the tween still
  // plays.
  auto t = std::make_shared<ValueTween<T>>(owner, component, seconds, std::move(getter), std::move(setter), from,
                                           to);
  if (World* w = WorldOf(owner))
    w->Service<TweenManager>().Add(t);
  else
    Log::Error("tween made with no world: it will never play");
  return t;
}

// A tween whose target pointer is null: inactive from the start, so chains still work.
TweenPtr Dead(const char* what) {
  Log::Error("{} tween of a null target", what);
  auto t = std::make_shared<ValueTween<float>>(nullptr, nullptr, 0.f, nullptr, nullptr, 0.f, 0.f);
  // No callback is set yet, so this only makes it inactive. Callbacks chained on later stay
  // silent, because Tick, Goto, Complete and Kill all stop at an inactive tween.
  t->Kill();
  return t;
}

TweenPtr Angles(Node* node, Vec3 to, float seconds, RotateMode mode, bool world) {
  if (node == nullptr) return Dead("rotate");
  auto get = [node, world] {
    Vec3 r = node->localEulerAngles();
    // Only z is handled in world terms; x and y stay local in both modes.
    if (world) r.z = node->worldRotationZ();
    return r;
  };
  auto set = [node, world](Vec3 v) {
    // The parent's rotation is taken off afresh at each step, so a turning parent is followed:
    // world 90 under a parent at 30 sets local 60.
    if (world && node->parent()) v.z -= node->parent()->worldRotationZ();
    node->SetLocalEulerAngles(v);
  };
  auto t = Make<Vec3>(node, nullptr, seconds, get, set, {}, to);
  // FAST limits each axis to half a turn. Without it the numbers run as given, so 0 to 720 makes
  // two full turns.
  if (mode == RotateMode::FAST)
    t->SetAdjust([](Vec3& start, Vec3 end) {
      start = {Nearest(start.x, end.x), Nearest(start.y, end.y), Nearest(start.z, end.z)};
    });
  return t;
}

}  // namespace

// The raw pointers record that a target was given and serve for matching in TweenManager; the Refs
// tell whether it still exists. A negative duration becomes 0, which finishes on the first step.
Tween::Tween(Node* owner, Component* component, float seconds)
    : owner_raw_(owner), owner_(owner), component_raw_(component), component_(component),
      duration_(std::max(0.f, seconds)) {}

// The chained setters need the tween to be owned by a shared_ptr already, as it is after Make or
// Dead.
TweenPtr Tween::SetEase(Ease ease) {
  ease_ = ease;
  return shared_from_this();
}
TweenPtr Tween::SetLoops(int loops, LoopType type) {
  // Any negative count means endless and is stored as -1; 0 is raised to 1, so a tween plays at
  // least once.
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loop_type_ = type;
  return shared_from_this();
}
TweenPtr Tween::SetDelay(float seconds) {
  // Ignored once the tween has started, since the delay is only counted down before that.
  if (!started_) delay_left_ = std::max(0.f, seconds);
  return shared_from_this();
}
TweenPtr Tween::SetUpdate(bool unscaled) {
  unscaled_ = unscaled;
  return shared_from_this();
}
TweenPtr Tween::SetRelative(bool relative) {
  // Start passes this on to Begin, so changing it after the start has no effect.
  relative_ = relative;
  return shared_from_this();
}
TweenPtr Tween::OnStart(std::function<void()> fn) {
  // Each hook holds one callback; setting it again replaces the earlier one.
  on_start_ = std::make_shared<const std::function<void()>>(std::move(fn));
  return shared_from_this();
}
TweenPtr Tween::OnUpdate(std::function<void()> fn) {
  on_update_ = std::make_shared<const std::function<void()>>(std::move(fn));
  return shared_from_this();
}
TweenPtr Tween::OnStepComplete(std::function<void()> fn) {
  on_step_complete_ = std::make_shared<const std::function<void()>>(std::move(fn));
  return shared_from_this();
}
TweenPtr Tween::WhenCalm(Calm how) {
  when_calm_ = how;
  return shared_from_this();
}
TweenPtr Tween::OnComplete(std::function<void()> fn) {
  on_complete_ = std::make_shared<const std::function<void()>>(std::move(fn));
  return shared_from_this();
}
TweenPtr Tween::OnKill(std::function<void()> fn) {
  on_kill_ = std::make_shared<const std::function<void()>>(std::move(fn));
  return shared_from_this();
}
TweenPtr Tween::Pause() {
  // Holds back Tick alone, the delay included; Goto, Complete and Kill still act on a paused
  // tween.
  paused_ = true;
  return shared_from_this();
}
TweenPtr Tween::Play() {
  paused_ = false;
  return shared_from_this();
}

bool Tween::TargetAlive() const {
  // A null Ref counts as dead only if a target was given, so tweens without an owner stay alive.
  if (owner_raw_ && !owner_) return false;
  if (component_raw_ && !component_) return false;
  return true;
}

bool Tween::IsActive() const { return active_ && TargetAlive(); }

// An exception from a callback is logged and goes no further, so the steps after it in Seek,
// Finish or Kill still run.
void Tween::Call(const Callback& fn) {
  if (!fn || !*fn) return;
  // Held by a copy of the pointer: the callback may replace itself.
  Callback keep = fn;
  try {
    (*keep)();
  } catch (const std::exception& e) {
    Log::Error("tween callback failed: {}", e.what());
  } catch (...) {
    Log::Error("tween callback failed with a non-standard exception");
  }
}

void Tween::Start() {
  // Set before the callback runs, so a Goto or Complete called from on_start_ does not start the
  // tween again. That callback may also kill it, which is why callers check IsActive afterwards.
  started_ = true;
  delay_left_ = 0;
  Begin(relative_);
  Call(on_start_);
}

void Tween::Tick(float dt) {
  if (!active_) return;
  // The setters hold raw pointers, so this check must come before any of them is used. A tween
  // that loses its target ends silently: neither on_kill_ nor the waiters are called.
  if (!TargetAlive()) {
    active_ = false;
    return;
  }
  if (paused_) return;
  double step = dt;
  if (!started_) {
    // A delay of 0.1 s in a frame of 0.25 s leaves -0.15, so the tween starts and moves on by 0.15
    // s in this same frame.
    delay_left_ -= step;
    if (delay_left_ > kEpsilon) return;
    step = std::max(0.0, -delay_left_);  // what is left of the frame after the delay
    Start();
    if (!IsActive()) return;
  }
  Seek(elapsed_ + step);
}

// The position is absolute, counted across all loops and without the delay.
void Tween::Seek(double position) {
  const int loops_before = completed_loops_;
  elapsed_ = std::max(0.0, position);
  const double d = duration_;
  // A zero duration counts as done at once, even for an endless tween, which also keeps the
  // divisions by d below away from zero.
  const bool done = d <= 0 || (loops_ > 0 && elapsed_ + kEpsilon >= d * loops_);
  int loop;
  double frac;
  if (done) {
    // The end is the last loop at fraction 1, not the next loop at 0; otherwise the start value
    // would be applied. An endless tween of zero length counts as one loop.
    const int last = std::max(loops_, 1);
    elapsed_ = d * last;
    loop = last - 1;
    frac = 1;
    completed_loops_ = last;
  } else {
    // With d = 0.5 and a position of 1.2, loop is 2 and frac 0.4. The slack can round up to a loop
    // that begins a hair later, making frac slightly negative, hence the clamp.
    loop = static_cast<int>(std::floor((elapsed_ + kEpsilon) / d));
    frac = std::clamp((elapsed_ - loop * d) / d, 0.0, 1.0);
    completed_loops_ = loop;
  }
  float t = static_cast<float>(frac);
  // Odd loops run backwards, so a YOYO tween of two loops ends with t = 0, back on its start
  // value.
  if (loop_type_ == LoopType::YOYO && loop % 2 == 1) t = 1 - t;
  // Reduced motion: endless pulses, bobs and spins rest where they start; they end nothing.
  if (loops_ < 0 && g_calm) t = 0;
  if (g_calm && when_calm_ == Calm::STILL) t = 0;
  // CUT waits at the start and jumps on the last step, while STILL stays at the start even then.
  // Time and callbacks run on as usual in both.
  if (g_calm && when_calm_ == Calm::CUT) t = done ? t : 0;
  Apply(t, Evaluate(ease_, t));

  Call(on_update_);
  // One long frame may cross several loops, and each gets its call until a callback ends the
  // tween. Seeking backwards calls none.
  for (int i = loops_before; i < completed_loops_ && IsActive(); ++i) Call(on_step_complete_);
  // Checked again because a callback above may have killed or completed the tween already.
  if (done && IsActive()) Finish();
}

void Tween::Finish() {
  // Both flags change before the callbacks, so a Kill from inside them does nothing and on_kill_
  // can tell a finished tween by complete_. on_kill_ runs on completion too.
  active_ = false;
  complete_ = true;
  Call(on_complete_);
  Call(on_kill_);
  CallWaiters(true);
}

void Tween::AddWaiter(std::function<void(bool completed)> fn) { waiters_.push_back(std::move(fn)); }

void Tween::CallWaiters(bool completed) {
  // The list is emptied first, so each waiter is called once, and one added during the calls goes
  // into the fresh list.
  auto waiters = std::move(waiters_);
  waiters_.clear();
  for (auto& w : waiters) w(completed);
}

void Tween::Complete() {
  if (!IsActive()) return;
  if (!started_) {
    Start();
    if (!IsActive()) return;
  }
  if (loops_ < 0) loops_ = completed_loops_ + 1;  // an endless tween ends with the loop under way
  // This position always meets the done test in Seek, which runs the step callbacks of the loops
  // skipped and then Finish.
  Seek(static_cast<double>(duration_) * loops_);
}

void Tween::Kill(bool complete) {
  // Also reached when the target has gone since the last tick; then no callback runs.
  if (!IsActive()) {
    active_ = false;
    return;
  }
  if (complete) {
    Complete();
    return;
  }
  active_ = false;
  Call(on_kill_);
  CallWaiters(false);
}

// Cuts short a delay still running. A position at or past the end of the last loop finishes the
// tween.
void Tween::Goto(float position) {
  if (!IsActive()) return;
  if (!started_) {
    Start();
    if (!IsActive()) return;
  }
  Seek(position);
}

TweenManager::TweenManager(World& world) : world_(world) {
  // The hook captures this, so the destructor has to remove it.
  hook_ = world_.AddHook(World::Phase::AFTER_UPDATE, [this](World&) { Update(); });
}

TweenManager::~TweenManager() { world_.RemoveHook(hook_); }

void TweenManager::Add(TweenPtr tween) {
  if (tween) tweens_.push_back(std::move(tween));
}

void TweenManager::Update() {
  const float scaled = world_.time().deltaTime;
  const float unscaled = world_.time().unscaledDeltaTime;
  // Tweens added by callbacks land past n and wait for the next frame.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy of the pointer, because a callback may add a tween and make the vector reallocate.
    TweenPtr t = tweens_[i];
    t->Tick(t->unscaled() ? unscaled : scaled);
  }
  // Finished tweens are removed only after the loop, so the indices in it stay valid.
  std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive(); });
}

template <typename Match>
int TweenManager::KillWhere(Match match, bool complete) {
  // Kill callbacks may make or kill tweens: work from a snapshot.
  std::vector<TweenPtr> hit;
  for (const TweenPtr& t : tweens_)
    if (t->IsActive() && match(*t)) hit.push_back(t);
  // A callback may already have ended a later tween in the snapshot; Kill then does nothing,
  // though the returned count still includes it.
  for (const TweenPtr& t : hit) t->Kill(complete);
  return static_cast<int>(hit.size());
}

int TweenManager::Kill(const Node* target, bool complete) {
  if (target == nullptr) return 0;
  // Matches component tweens too, since tw makes them with the component's node as owner.
  return KillWhere([target](const Tween& t) { return t.owner_raw_ == target; }, complete);
}

int TweenManager::Kill(const Component* target, bool complete) {
  if (target == nullptr) return 0;
  return KillWhere([target](const Tween& t) { return t.component_raw_ == target; }, complete);
}

void TweenManager::KillAll(bool complete) {
  KillWhere([](const Tween&) { return true; }, complete);
}

int TweenManager::ActiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return t->IsActive(); }));
}

bool TweenManager::IsTweening(const Node* target) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [target](const TweenPtr& t) { return t->IsActive() && t->owner_raw_ == target; });
}

namespace tw {

TweenPtr Float(Node* owner, float from, float to, float seconds, std::function<void(float)> setter) {
  // With no getter the tween starts at from; if made relative, it ends at from + to.
  return Make<float>(owner, nullptr, seconds, nullptr, std::move(setter), from, to);
}
TweenPtr Vector(Node* owner, Vec3 from, Vec3 to, float seconds, std::function<void(Vec3)> setter) {
  return Make<Vec3>(owner, nullptr, seconds, nullptr, std::move(setter), from, to);
}
TweenPtr Tint(Node* owner, Color from, Color to, float seconds, std::function<void(Color)> setter) {
  return Make<Color>(owner, nullptr, seconds, nullptr, std::move(setter), from, to);
}
TweenPtr To(Node* owner, std::function<float()> getter, std::function<void(float)> setter, float to,
            float seconds) {
  // The 0 passed as from is unused as long as there is a getter.
  return Make<float>(owner, nullptr, seconds, std::move(getter), std::move(setter), 0.f, to);
}
TweenPtr To(Node* owner, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float seconds) {
  return Make<Vec3>(owner, nullptr, seconds, std::move(getter), std::move(setter), {}, to);
}
TweenPtr To(Node* owner, std::function<Color()> getter, std::function<void(Color)> setter, Color to,
            float seconds) {
  return Make<Color>(owner, nullptr, seconds, std::move(getter), std::move(setter), {}, to);
}

TweenPtr Move(Node* n, Vec3 to, float seconds) {
  if (n == nullptr) return Dead("move");
  return To(n, [n] { return n->position(); }, [n](Vec3 v) { n->SetPosition(v); }, to, seconds);
}
TweenPtr LocalMove(Node* n, Vec3 to, float seconds) {
  if (n == nullptr) return Dead("local move");
  return To(n, [n] { return n->localPosition(); }, [n](Vec3 v) { n->SetLocalPosition(v); }, to, seconds);
}
TweenPtr MoveX(Node* n, float to, float seconds) {
  if (n == nullptr) return Dead("move x");
  return To(
      n, [n] { return n->position().x; },
      [n](float x) {
        // The position is read anew at each step and only x replaced, so a MoveY on the same node
        // can run alongside.
        Vec3 p = n->position();
        p.x = x;
        n->SetPosition(p);
      },
      to, seconds);
}
TweenPtr MoveY(Node* n, float to, float seconds) {
  if (n == nullptr) return Dead("move y");
  return To(
      n, [n] { return n->position().y; },
      [n](float y) {
        Vec3 p = n->position();
        p.y = y;
        n->SetPosition(p);
      },
      to, seconds);
}
TweenPtr LocalMoveX(Node* n, float to, float seconds) {
  if (n == nullptr) return Dead("local move x");
  return To(
      n, [n] { return n->localPosition().x; },
      [n](float x) {
        Vec3 p = n->localPosition();
        p.x = x;
        n->SetLocalPosition(p);
      },
      to, seconds);
}
TweenPtr LocalMoveY(Node* n, float to, float seconds) {
  if (n == nullptr) return Dead("local move y");
  return To(
      n, [n] { return n->localPosition().y; },
      [n](float y) {
        Vec3 p = n->localPosition();
        p.y = y;
        n->SetLocalPosition(p);
      },
      to, seconds);
}
TweenPtr Scale(Node* n, Vec3 to, float seconds) {
  if (n == nullptr) return Dead("scale");
  return To(n, [n] { return n->localScale(); }, [n](Vec3 v) { n->SetLocalScale(v); }, to, seconds);
}
TweenPtr Scale(Node* n, float to, float seconds) { return Scale(n, Vec3{to, to, to}, seconds); }
TweenPtr Rotate(Node* n, Vec3 to, float seconds, RotateMode mode) { return Angles(n, to, seconds, mode, true); }
TweenPtr LocalRotate(Node* n, Vec3 to, float seconds, RotateMode mode) {
  return Angles(n, to, seconds, mode, false);
}

TweenPtr Fade(CanvasGroup* g, float alpha, float seconds) {
  if (g == nullptr) return Dead("fade");
  return Make<float>(g->node(), g, seconds, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.f, alpha);
}
TweenPtr Fade(Graphic* g, float alpha, float seconds) {
  if (g == nullptr) return Dead("fade");
  return Make<float>(g->node(), g, seconds, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, 0.f,
                     alpha);
}
TweenPtr Fade(SpriteRenderer* s, float alpha, float seconds) {
  if (s == nullptr) return Dead("fade");
  return Make<float>(s->node(), s, seconds, [s] { return s->color.a; }, [s](float a) { s->color.a = a; }, 0.f,
                     alpha);
}
TweenPtr Tint(Graphic* g, Color to, float seconds) {
  if (g == nullptr) return Dead("tint");
  return Make<Color>(g->node(), g, seconds, [g] { return g->color; }, [g](Color c) { g->color = c; }, {}, to);
}
TweenPtr Tint(SpriteRenderer* s, Color to, float seconds) {
  if (s == nullptr) return Dead("tint");
  return Make<Color>(s->node(), s, seconds, [s] { return s->color; }, [s](Color c) { s->color = c; }, {}, to);
}
TweenPtr Fill(Image* image, float amount, float seconds) {
  if (image == nullptr) return Dead("fill");
  return Make<float>(image->node(), image, seconds, [image] { return image->fillAmount; },
                     [image](float f) { image->fillAmount = f; }, 0.f, amount);
}
TweenPtr CameraSize(Camera* c, float size, float seconds) {
  if (c == nullptr) return Dead("camera size");
  // In calm mode the size holds and then changes in one jump at the end, with no visible zoom.
  return Make<float>(c->node(), c, seconds, [c] { return c->orthographicSize; },
                     [c](float s) { c->orthographicSize = s; }, 0.f, size)
      ->WhenCalm(Calm::CUT);
}

namespace {
CanvasGroup* GroupOf(Node* n) {
  // An added group stays on the node after the tween, so later calls find it.
  auto* g = n->GetComponent<CanvasGroup>();
  return g ? g : n->AddComponent<CanvasGroup>();
}
// An overshooting ease must not take a group past its ends.
TweenPtr Opacity(CanvasGroup* g, float alpha, float seconds) {
  return Make<float>(g->node(), g, seconds, [g] { return g->alpha; },
                     [g](float a) { g->alpha = std::clamp(a, 0.f, 1.f); }, 0.f, alpha);
}
}  // namespace

TweenPtr PopIn(Node* n, Vec3 to, float seconds) {
  if (n == nullptr) return Dead("pop in");
  if (!g_calm) return Scale(n, to, seconds);
  // Size and zero opacity are set right away, not at the tween's start, so the node does not show
  // during a delay.
  n->SetLocalScale(to);
  CanvasGroup* g = GroupOf(n);
  g->alpha = 0;
  return Opacity(g, 1.f, seconds);
}

TweenPtr PopOut(Node* n, float seconds) {
  if (n == nullptr) return Dead("pop out");
  if (!g_calm) return Scale(n, Vec3{0, 0, 0}, seconds);
  CanvasGroup* g = GroupOf(n);
  Ref<Node> held(n);
  Ref<Component> group(g);
  TweenPtr fade = Opacity(g, 0.f, seconds);
  // Weak, because the tween stores these callbacks: a strong pointer would make it own itself and
  // never be freed.
  std::weak_ptr<Tween> self = fade;
  // Put away as a shrink leaves it, before the caller's completion, so whatever shows it next
  // (either way) starts the same; a fade cut short gives the group its opacity back.
  fade->OnUpdate([held, group, g, self] {
    // Acts only on the last step. Seek calls OnUpdate before Finish, so the scale is 0 and the
    // opacity 1 by the time OnComplete runs.
    auto t = self.lock();
    if (!t || !held || !group || t->Elapsed() < t->Duration()) return;
    held->SetLocalScale({0, 0, 0});
    g->alpha = 1;
  });
  fade->OnKill([group, g, self] {
    // Finish calls this too, so IsComplete separates a fade that ran out from one that was killed.
    auto t = self.lock();
    if (t && !t->IsComplete() && group) g->alpha = 1;
  });
  return fade;
}

int Kill(Node* target, bool complete) {
  World* w = WorldOf(target);
  // The null test is needed because WorldOf gives the current world for a null node.
  return target && w ? w->Service<TweenManager>().Kill(target, complete) : 0;
}
int Kill(Component* target, bool complete) {
  World* w = target ? WorldOf(target->node()) : nullptr;
  return w ? w->Service<TweenManager>().Kill(target, complete) : 0;
}

}  // namespace tw

// Parks the current routine on the tween. Completion resumes it, while any other end stops it, so
// code after the await does not run for a killed tween.
void TweenAwaiter::await_suspend(coroutine_handle<> h) {
  RoutineTask* t = RoutineTask::Current();
  if (t == nullptr) {
    Log::Error("a tween awaited outside a routine; it will never go on");
    return;
  }
  t->leaf = h;
  t->since_frame = t->world->time().frameCount;
  // Killed before it was awaited: the routine ends here.
  if (!tween->IsActive()) {
    t->stopped = true;
    return;
  }
  t->kind = RoutineTask::Kind::EXTERNAL;
  std::weak_ptr<Tween> watched = tween;
  // True once the tween is gone or ended uncompleted. This covers a destroyed target, where Tick
  // calls no waiters.
  t->until = [watched] {
    auto tw = watched.lock();
    return !tw || (!tw->IsActive() && !tw->IsComplete());
  };
  // Weak on both sides, so the routine and the tween do not keep each other alive.
  std::weak_ptr<RoutineTask> task = t->shared_from_this();
  tween->AddWaiter([task](bool completed) {
    auto waiting = task.lock();
    // The routine may be gone or waiting for something else by now, and must not be resumed from
    // here then.
    if (!waiting || waiting->kind != RoutineTask::Kind::EXTERNAL) return;
    if (completed) waiting->world->ResumeNow(*waiting);
    else waiting->stopped = true;
  });
}

}  // namespace engine
