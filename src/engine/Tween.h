#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

class Camera;
class CanvasGroup;
class Component;
class Graphic;
class Image;
class SpriteRenderer;
class World;

enum class LoopType { RESTART, YOYO };
// FAST turns the short way round (never more than 180° per axis); FAST_BEYOND_360 goes
// straight from the start angle to the given one, whole turns included.
enum class RotateMode { FAST, FAST_BEYOND_360 };
// What a finite tween does under reduced motion: MOVE as usual; CUT holds the start value and
// sets the end one on its last frame; STILL holds the start value throughout (an emphasis that
// comes back to where it began). Its timing and callbacks never change.
enum class Calm { MOVE, CUT, STILL };

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

// A value animated from its start to an end over a duration. The start value is read when
// the tween starts playing (after its delay); the last frame sets the end value exactly.
// A tween belongs to a target node and dies with it, silently (no callbacks).
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  TweenPtr SetEase(Ease ease);
  // loops: how many times it plays; -1 forever. A yoyo loop is one direction.
  TweenPtr SetLoops(int loops, LoopType type = LoopType::RESTART);
  // Reduced motion for every tween: an endless one stays at its start value (a finite one, which
  // ends something, runs as usual). Off by default.
  static void SetCalm(bool calm);
  static bool calm();
  TweenPtr WhenCalm(Calm how);
  TweenPtr SetDelay(float seconds);
  // true: driven by unscaled time, so it plays on at time scale 0.
  TweenPtr SetUpdate(bool unscaled);
  // The end value is an offset from the start value.
  TweenPtr SetRelative(bool relative = true);
  // Called once, when it starts playing after the delay.
  TweenPtr OnStart(std::function<void()> fn);
  // Called each frame the value is set, the last frame included.
  TweenPtr OnUpdate(std::function<void()> fn);
  // Called at the end of each loop.
  TweenPtr OnStepComplete(std::function<void()> fn);
  // Called once, after the last loop.
  TweenPtr OnComplete(std::function<void()> fn);
  // Called once when it stops, completed or killed.
  TweenPtr OnKill(std::function<void()> fn);
  // Called once when it stops, after OnComplete and OnKill, with whether it completed (a routine
  // awaiting it goes on, or ends). Not called when it dies with its target. Any number.
  void AddWaiter(std::function<void(bool completed)> fn);
  TweenPtr Pause();
  TweenPtr Play();

  // complete: jump to the end value and fire OnComplete first.
  void Kill(bool complete = false);
  // Goes to the end (an endless tween finishes the loop under way) and fires OnComplete.
  void Complete();
  // Sets the value at this position in seconds from the start, loops included; skips the
  // delay. Used to step a tween by hand (pause it first).
  void Goto(float position);

  bool IsActive() const;
  bool IsPlaying() const { return IsActive() && started_ && !paused_; }
  bool IsComplete() const { return complete_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return static_cast<float>(elapsed_); }
  int CompletedLoops() const { return completed_loops_; }
  Node* target() const { return owner_.get(); }
  Component* targetComponent() const { return component_.get(); }
  bool unscaled() const { return unscaled_; }

  // One frame of the given seconds; the TweenManager's job.
  void Tick(float dt);

 protected:
  Tween(Node* owner, Component* component, float seconds);
  // Reads the start value and works out the end one.
  virtual void Begin(bool relative) = 0;
  // Sets the value for progress t (0 and 1 are the exact ends) eased to e.
  virtual void Apply(float t, float e) = 0;

 private:
  using Callback = std::shared_ptr<const std::function<void()>>;
  bool TargetAlive() const;
  void Start();
  void Seek(double position);
  void Finish();
  void Call(const Callback& fn);

  Node* owner_raw_;
  Ref<Node> owner_;
  Component* component_raw_;
  Ref<Component> component_;
  float duration_;
  double delay_left_ = 0;
  int loops_ = 1;
  LoopType loop_type_ = LoopType::RESTART;
  Calm when_calm_ = Calm::MOVE;
  Ease ease_ = kDefaultEase;
  bool unscaled_ = false;
  bool relative_ = false;
  bool active_ = true;
  bool started_ = false;
  bool paused_ = false;
  bool complete_ = false;
  double elapsed_ = 0;
  int completed_loops_ = 0;
  Callback on_start_, on_update_, on_step_complete_, on_complete_, on_kill_;
  std::vector<std::function<void(bool)>> waiters_;
  void CallWaiters(bool completed);

  friend class TweenManager;
};

// Runs a world's tweens in its AFTER_UPDATE phase: World::Service<TweenManager>().
// A tween made during that phase (in a callback) first moves in the next frame.
class TweenManager {
 public:
  explicit TweenManager(World& world);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void Add(TweenPtr tween);
  void Update();
  // Every tween of the node (its own and its components'). Returns how many.
  int Kill(const Node* target, bool complete = false);
  int Kill(const Component* target, bool complete = false);
  void KillAll(bool complete = false);
  int ActiveCount() const;
  bool IsTweening(const Node* target) const;

 private:
  template <typename Match>
  int KillWhere(Match match, bool complete);

  World& world_;
  int hook_ = 0;
  std::vector<TweenPtr> tweens_;
};

namespace tw {

// Generic tweens. owner: the node the tween belongs to (may be null: then only Kill ends it).
TweenPtr Float(Node* owner, float from, float to, float seconds, std::function<void(float)> setter);
TweenPtr Vector(Node* owner, Vec3 from, Vec3 to, float seconds, std::function<void(Vec3)> setter);
TweenPtr Tint(Node* owner, Color from, Color to, float seconds, std::function<void(Color)> setter);
// From a getter: the start is read when the tween starts.
TweenPtr To(Node* owner, std::function<float()> getter, std::function<void(float)> setter, float to,
            float seconds);
TweenPtr To(Node* owner, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float seconds);
TweenPtr To(Node* owner, std::function<Color()> getter, std::function<void(Color)> setter, Color to,
            float seconds);

// Transforms. Move* are world positions, LocalMove* local ones; the X/Y forms leave the
// other axes as they are each frame.
TweenPtr Move(Node* node, Vec3 to, float seconds);
TweenPtr LocalMove(Node* node, Vec3 to, float seconds);
TweenPtr MoveX(Node* node, float to, float seconds);
TweenPtr MoveY(Node* node, float to, float seconds);
TweenPtr LocalMoveX(Node* node, float to, float seconds);
TweenPtr LocalMoveY(Node* node, float to, float seconds);
TweenPtr Scale(Node* node, Vec3 to, float seconds);
TweenPtr Scale(Node* node, float to, float seconds);
// Euler degrees; Rotate is the world rotation (z), LocalRotate the local angles.
TweenPtr Rotate(Node* node, Vec3 euler_to, float seconds, RotateMode mode = RotateMode::FAST);
TweenPtr LocalRotate(Node* node, Vec3 euler_to, float seconds, RotateMode mode = RotateMode::FAST);

// Alpha and colour of what draws (Graphic covers Image and Text).
TweenPtr Fade(CanvasGroup* group, float alpha, float seconds);
TweenPtr Fade(Graphic* graphic, float alpha, float seconds);
TweenPtr Fade(SpriteRenderer* sprite, float alpha, float seconds);
TweenPtr Tint(Graphic* graphic, Color to, float seconds);
TweenPtr Tint(SpriteRenderer* sprite, Color to, float seconds);
TweenPtr Fill(Image* image, float amount, float seconds);
// A zoom: under reduced motion it cuts to the new size on its last frame.
TweenPtr CameraSize(Camera* camera, float size, float seconds);

// Scales that show or put away a UI node. Under reduced motion the node takes its new scale
// at once and its group fades in (PopIn), or fades out and on its last frame takes scale 0
// with its group back at full opacity (PopOut; it uses the tween's OnUpdate and OnKill).
// Same time, same completion.
TweenPtr PopIn(Node* node, Vec3 to, float seconds);
TweenPtr PopOut(Node* node, float seconds);

// Stops the tweens of a node (its own and its components'), or of one component.
int Kill(Node* target, bool complete = false);
int Kill(Component* target, bool complete = false);

}  // namespace tw

// `co_await tw::Scale(node, 1.3f, 0.5f);` in a routine: it goes on in the frame the tween
// completes, at the point its OnComplete would run. A tween killed without completing, or dead
// with its target, ends the routine (it never goes on); so does the routine's own owner dying.
struct TweenAwaiter {
  TweenPtr tween;
  bool await_ready() const noexcept { return !tween || tween->IsComplete(); }
  void await_suspend(engine::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
inline TweenAwaiter operator co_await(TweenPtr tween) { return {std::move(tween)}; }

}  // namespace engine
