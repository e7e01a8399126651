/*
 * Turns SDL, injected and replayed events into touch, mouse and key state that holds still for a
 * frame. Events are converted to canvas units as they arrive and wait in one queue inside a single
 * static State. BeginFrame clears last frame's edges and applies the queue in order, stopping at
 * the first event that must wait for the next frame. The query methods only read the result, so
 * what they return changes when BeginFrame or Reset runs, not when an event arrives. SetScreenSize
 * has to be called before window events of a new size, since the conversion uses the size known at
 * that moment.
 */
#include "engine/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/CanvasFit.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

// Stored as a plain number in RecordedEvent and cast back by Replay, so reordering the values
// changes what existing recordings mean.
enum class Origin { MOUSE, FINGER, INJECTED };

// Identifies one pointer from press to release. The origin is part of it, so the mouse (id 0) and
// an injected finger 0 stay separate touches.
struct Source {
  Origin origin = Origin::MOUSE;
  int64_t id = 0;
  bool operator==(const Source&) const = default;
};

struct Event {
  // Recorded by number like Origin: new kinds go at the end.
  enum class Kind { POINTER_DOWN, POINTER_MOVE, POINTER_UP, POINTER_CANCEL, MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE,
                    KEY_DOWN, KEY_UP, RELEASE_ALL, WHEEL };
  Kind kind;
  Source source;
  int code = 0;  // mouse button or key
  Vec2 pos;      // WHEEL: the turn in pos.y, notches away from the player positive
};

struct TouchRecord {
  Touch touch;
  Source source;
  // Where the touch was when the frame began; deltas are measured from here however many moves the
  // frame brings.
  Vec2 frame_start;
};

// Keys without duplicates in a plain vector, searched linearly, as only a handful are down at
// once.
struct KeySet {
  std::vector<int> keys;
  KeySet() { keys.reserve(16); }
  bool Has(int k) const { return std::find(keys.begin(), keys.end(), k) != keys.end(); }
  void Add(int k) {
    if (!Has(k)) keys.push_back(k);
  }
  void Remove(int k) { keys.erase(std::remove(keys.begin(), keys.end(), k), keys.end()); }
};

// The held members last from frame to frame; the down and up members and the wheel describe one
// frame and are cleared by BeginFrame.
struct State {
  std::vector<Event> queue;
  std::array<TouchRecord, Input::kMaxTouches> touches;
  // Only the first touch_count entries of touches mean anything; the rest are leftovers.
  int touch_count = 0;
  bool mouse_held[3] = {}, mouse_down[3] = {}, mouse_up[3] = {};
  Vec2 mouse_pos;
  bool primary = false, primary_down = false, primary_up = false;
  KeySet held, down, up;
  int screen_w = 540, screen_h = 960;
  float wheel = 0;
  uint64_t pointer_events = 0;

  State() { queue.reserve(64); }
};

State& S() {
  static State s;
  return s;
}

// An ended touch stays in the list for the rest of its frame so it can be read, and BeginFrame
// drops it.
bool Ended(TouchPhase p) { return p == TouchPhase::ENDED || p == TouchPhase::CANCELED; }

TouchRecord* FindTouch(State& s, const Source& src) {
  for (int i = 0; i < s.touch_count; ++i)
    if (s.touches[i].source == src) return &s.touches[i];
  return nullptr;
}

// The smallest id not in use: with 0 and 2 taken it gives 1. The loop ends because at most
// kMaxTouches ids can be taken.
int FreeFingerId(const State& s) {
  for (int id = 0;; ++id) {
    bool used = false;
    for (int i = 0; i < s.touch_count; ++i) used = used || s.touches[i].touch.fingerId == id;
    if (!used) return id;
  }
}

// The canvas fills its box of the window (see CanvasFit); the bars map outside the canvas.
Vec2 FromWindow(float x, float y) {
  const State& s = S();
  const CanvasFit f = CanvasFit::Of(s.screen_w, s.screen_h);
  // For a box 540 wide and 960 high at the window's corner k is 2, so window point (270, 240)
  // becomes (540, 1440): y is flipped as the canvas counts up from the bottom.
  const float k = Canvas::kWidth / float(std::max(1, f.w));
  return {(x - float(f.x)) * k, Input::canvasHeight() - (y - float(f.y)) * k};
}

std::function<void(const Input::RecordedEvent&)> g_recorder;
bool g_live = true;

// The way in for window and injected events, and the one place that calls the recorder.
void Queue(Event e) {
  S().queue.push_back(e);
  if (g_recorder)
    g_recorder({static_cast<int>(e.kind), static_cast<int>(e.source.origin), e.source.id, e.code, e.pos});
}

// Each returns false when the event has to wait for the next frame.
bool PointerDown(State& s, const Source& src, Vec2 pos) {
  if (TouchRecord* t = FindTouch(s, src)) {
    // The same finger came back in the frame it was lifted: its old record must first be seen as
    // ended and then removed.
    if (Ended(t->touch.phase)) return false;
    t->touch.position = pos;
    return true;
  }
  // One finger too many is dropped, not kept waiting, as waiting would block the queue. Its later
  // moves and release find no touch and do nothing.
  if (s.touch_count == Input::kMaxTouches) return true;
  TouchRecord& r = s.touches[s.touch_count];
  // Injected touches keep the id the caller chose, so a test can look for it.
  r.touch.fingerId = src.origin == Origin::INJECTED ? int(src.id) : FreeFingerId(s);
  r.touch.position = r.frame_start = pos;
  r.touch.deltaPosition = {};
  r.touch.phase = TouchPhase::BEGAN;
  r.source = src;
  ++s.touch_count;
  return true;
}

void PointerMove(State& s, const Source& src, Vec2 pos) {
  TouchRecord* t = FindTouch(s, src);
  if (t == nullptr || Ended(t->touch.phase)) return;
  t->touch.position = pos;
  // A new touch stays BEGAN for its whole frame. Only its position follows, and BeginFrame then
  // starts from there, so this movement never shows up in a delta.
  if (t->touch.phase == TouchPhase::BEGAN) return;
  // From the frame's start, not the last move: moves to 3 and then 5 from 0 give 5, and a move
  // back to 0 leaves the touch STATIONARY.
  t->touch.deltaPosition = pos - t->frame_start;
  t->touch.phase = t->touch.deltaPosition == Vec2{} ? TouchPhase::STATIONARY : TouchPhase::MOVED;
}

bool PointerEnd(State& s, const Source& src, Vec2 pos, TouchPhase how) {
  TouchRecord* t = FindTouch(s, src);
  if (t == nullptr || Ended(t->touch.phase)) return true;
  // Press and release came in one frame: the release waits so that BEGAN is seen first.
  if (t->touch.phase == TouchPhase::BEGAN) return false;
  t->touch.position = pos;
  t->touch.deltaPosition = pos - t->frame_start;
  t->touch.phase = how;
  return true;
}

bool MouseButton(State& s, int b, bool press, Vec2 pos) {
  if (b < 0 || b > 2) return true;
  // A repeated press, or a release of a button that isn't held (after RELEASE_ALL, say), changes
  // nothing.
  if (s.mouse_held[b] == press) return true;
  // A button may go only one way per frame; otherwise down and up would both be set and the click
  // would be over before anyone saw it held.
  if (press ? s.mouse_up[b] : s.mouse_down[b]) return false;
  s.mouse_held[b] = press;
  (press ? s.mouse_down : s.mouse_up)[b] = true;
  // The left button also drives a touch of its own, which makes the mouse act as a finger.
  if (b != 0) return true;
  const Source mouse{Origin::MOUSE, 0};
  return press ? PointerDown(s, mouse, pos) : PointerEnd(s, mouse, pos, TouchPhase::ENDED);
}

// Follows the same rules as MouseButton: no change is ignored, and the opposite edge in the same
// frame waits.
bool Key(State& s, int k, bool press) {
  if (s.held.Has(k) == press) return true;
  if (press ? s.up.Has(k) : s.down.Has(k)) return false;
  if (press) {
    s.held.Add(k);
    s.down.Add(k);
  } else {
    s.held.Remove(k);
    s.up.Add(k);
  }
  return true;
}

// All the checks come before any change, so an event that has to wait leaves nothing half
// released.
bool ReleaseAll(State& s) {
  for (int i = 0; i < s.touch_count; ++i)
    if (s.touches[i].touch.phase == TouchPhase::BEGAN) return false;
  if (!s.down.keys.empty() || s.mouse_down[0] || s.mouse_down[1] || s.mouse_down[2]) return false;
  // Canceled rather than ended, so readers can tell a lost focus from a lifted finger.
  for (int i = 0; i < s.touch_count; ++i)
    if (!Ended(s.touches[i].touch.phase)) s.touches[i].touch.phase = TouchPhase::CANCELED;
  for (int b = 0; b < 3; ++b)
    if (s.mouse_held[b]) {
      s.mouse_held[b] = false;
      s.mouse_up[b] = true;
    }
  for (int k : s.held.keys) s.up.Add(k);
  s.held.keys.clear();
  return true;
}

// False leaves the event at the head of the queue, and BeginFrame tries it again next frame.
bool Apply(State& s, const Event& e) {
  using K = Event::Kind;
  switch (e.kind) {
    case K::POINTER_DOWN:
      return PointerDown(s, e.source, e.pos);
    case K::POINTER_MOVE:
      PointerMove(s, e.source, e.pos);
      return true;
    case K::POINTER_UP:
      return PointerEnd(s, e.source, e.pos, TouchPhase::ENDED);
    case K::POINTER_CANCEL:
      return PointerEnd(s, e.source, e.pos, TouchPhase::CANCELED);
    case K::MOUSE_DOWN:
    case K::MOUSE_UP:
      s.mouse_pos = e.pos;
      return MouseButton(s, e.code, e.kind == K::MOUSE_DOWN, e.pos);
    case K::MOUSE_MOVE:
      s.mouse_pos = e.pos;
      // Without the left button the mouse has no touch to move, only a position.
      if (s.mouse_held[0]) PointerMove(s, {Origin::MOUSE, 0}, e.pos);
      return true;
    case K::KEY_DOWN:
    case K::KEY_UP:
      return Key(s, e.code, e.kind == K::KEY_DOWN);
    case K::RELEASE_ALL:
      return ReleaseAll(s);
    case K::WHEEL:
      // Several turns in one frame add up: 1 and 2 notches read as 3.
      s.wheel += e.pos.y;
      return true;
  }
  return true;
}

// SDL numbers the middle button before the right one; here right is 1 and middle is 2. Other
// buttons give -1 and are dropped by the caller.
int MouseButtonIndex(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

int Input::touchCount() { return S().touch_count; }

Touch Input::GetTouch(int i) {
  const State& s = S();
  // Out of range: no finger, and a phase that reads as nothing happening.
  if (i < 0 || i >= s.touch_count) return {-1, {}, {}, TouchPhase::CANCELED};
  return s.touches[i].touch;
}

// Button 0 follows the touches, mouse included; 1 and 2 are the plain mouse buttons, and other
// numbers read as false.
bool Input::GetMouseButtonDown(int b) {
  if (b == 0) return S().primary_down;
  return b > 0 && b < 3 && S().mouse_down[b];
}

bool Input::GetMouseButton(int b) {
  if (b == 0) return S().primary;
  return b > 0 && b < 3 && S().mouse_held[b];
}

bool Input::GetMouseButtonUp(int b) {
  if (b == 0) return S().primary_up;
  return b > 0 && b < 3 && S().mouse_up[b];
}

Vec2 Input::mousePosition() {
  const State& s = S();
  // The first touch that isn't the mouse's wins, injected ones included, and still does in the
  // frame it ends.
  for (int i = 0; i < s.touch_count; ++i)
    if (s.touches[i].source.origin != Origin::MOUSE) return s.touches[i].touch.position;
  return s.mouse_pos;
}

bool Input::GetKey(int key) { return S().held.Has(key); }
bool Input::GetKeyDown(int key) { return S().down.Has(key); }
bool Input::GetKeyUp(int key) { return S().up.Has(key); }

bool Input::IsPointerOverUI(Vec2 position) {
  World* w = World::Current();
  return w != nullptr && EventSystem::Raycast(*w, position) != nullptr;
}

bool Input::IsPointerOverUI() { return IsPointerOverUI(mousePosition()); }

void Input::SetRecorder(std::function<void(const RecordedEvent&)> recorder) { g_recorder = std::move(recorder); }

// Pushes straight into the queue, past Queue, so playing back while recording does not record the
// events twice.
void Input::Replay(const RecordedEvent& e) {
  S().queue.push_back({static_cast<Event::Kind>(e.kind), {static_cast<Origin>(e.origin), e.id}, e.code, e.pos});
}

void Input::SetLive(bool live) { g_live = live; }

void Input::HandleSdlEvent(const SDL_Event& e) {
  using K = Event::Kind;
  // Comes before the counter, so dropped events don't raise pointerEvents either, and a lost focus
  // releases nothing.
  if (!g_live) return;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // Counted before the filters below, so mirrored events and unused buttons count too.
      ++S().pointer_events;
      break;
    default:
      break;
  }
  switch (e.type) {
    case SDL_MOUSEWHEEL: {
      // The precise value carries fractions of a notch; when it is zero the whole-notch field is
      // used. A flipped direction is turned back so that positive stays away from the player.
      const float turn = e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y);
      const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      if (turn != 0) Queue({K::WHEEL, {}, 0, {0, sign * turn}});
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL mirrors touches as mouse events; the touch events themselves are used instead.
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const int b = MouseButtonIndex(e.button.button);
      if (b < 0) return;
      Queue({e.type == SDL_MOUSEBUTTONDOWN ? K::MOUSE_DOWN : K::MOUSE_UP, {}, b,
             FromWindow(float(e.button.x), float(e.button.y))});
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      Queue({K::MOUSE_MOVE, {}, 0, FromWindow(float(e.motion.x), float(e.motion.y))});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse mirroring: touches SDL makes up from the mouse, which already arrives as mouse
      // events.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      // SDL gives finger positions as fractions of the window: 0.5 of a width of 540 is 270.
      const Vec2 pos = FromWindow(e.tfinger.x * float(S().screen_w), e.tfinger.y * float(S().screen_h));
      const K kind = e.type == SDL_FINGERDOWN ? K::POINTER_DOWN : e.type == SDL_FINGERUP ? K::POINTER_UP : K::POINTER_MOVE;
      // Finger ids are only unique per touch device.
      Queue({kind, {Origin::FINGER, int64_t(e.tfinger.fingerId) * 31 + int64_t(e.tfinger.touchId)}, 0, pos});
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A key still physically down after RELEASE_ALL would otherwise be pressed again by its own
      // repeats.
      if (e.key.repeat) return;
      Queue({e.type == SDL_KEYDOWN ? K::KEY_DOWN : K::KEY_UP, {}, int(e.key.keysym.sym), {}});
      return;
    case SDL_TEXTINPUT:
      // "?" lies on a different key on every layout: taken from the typed text, as a tap of SDLK_QUESTION.
      if (e.text.text[0] == '?' && e.text.text[1] == 0) {
        // Queued together, but Key holds the release back a frame, so GetKeyDown and GetKeyUp each
        // see it.
        Queue({K::KEY_DOWN, {}, SDLK_QUESTION, {}});
        Queue({K::KEY_UP, {}, SDLK_QUESTION, {}});
      }
      return;
    case SDL_WINDOWEVENT:
      // Releases never arrive for keys and buttons held while the window loses focus.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Queue({K::RELEASE_ALL, {}, 0, {}});
      return;
    default:
      return;
  }
}

void Input::SetScreenSize(int width, int height) {
  S().screen_w = std::max(1, width);
  S().screen_h = std::max(1, height);
}

float Input::canvasHeight() {
  const CanvasFit f = CanvasFit::Of(S().screen_w, S().screen_h);
  return Canvas::kWidth * float(f.h) / float(std::max(1, f.w));
}

// MOVED and STATIONARY both become a move; PointerMove works out the real phase from the distance.
// A move for a finger that never began is ignored.
void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 position) {
  using K = Event::Kind;
  const K kind = phase == TouchPhase::BEGAN      ? K::POINTER_DOWN
                 : phase == TouchPhase::ENDED    ? K::POINTER_UP
                 : phase == TouchPhase::CANCELED ? K::POINTER_CANCEL
                                                 : K::POINTER_MOVE;
  Queue({kind, {Origin::INJECTED, fingerId}, 0, position});
}

// Takes the mouse's path, so it acts as the left button and not as a finger.
void Input::InjectPointer(bool down, Vec2 position) {
  Queue({Event::Kind::MOUSE_MOVE, {}, 0, position});
  Queue({down ? Event::Kind::MOUSE_DOWN : Event::Kind::MOUSE_UP, {}, 0, position});
}

void Input::InjectWheel(float notches) { Queue({Event::Kind::WHEEL, {}, 0, {0, notches}}); }

float Input::mouseWheel() { return S().wheel; }

uint64_t Input::pointerEvents() { return S().pointer_events; }

void Input::InjectKey(int key, bool down) { Queue({down ? Event::Kind::KEY_DOWN : Event::Kind::KEY_UP, {}, key, {}}); }

void Input::BeginFrame() {
  State& s = S();
  // Last frame's ended touches go; the rest start the frame at rest.
  int kept = 0;
  // Compacts in place: kept never passes i, so no unread record is overwritten, and the touches
  // keep their order.
  for (int i = 0; i < s.touch_count; ++i) {
    if (Ended(s.touches[i].touch.phase)) continue;
    TouchRecord r = s.touches[i];
    r.touch.phase = TouchPhase::STATIONARY;
    r.touch.deltaPosition = {};
    r.frame_start = r.touch.position;
    s.touches[kept++] = r;
  }
  s.touch_count = kept;
  // Taken before the queue is applied, to compare with the new state below.
  const bool was_primary = s.primary;
  // The edges must be cleared before the queue is applied: they are what makes an event wait, so a
  // stale one would hold it back again.
  for (int b = 0; b < 3; ++b) s.mouse_down[b] = s.mouse_up[b] = false;
  s.wheel = 0;
  s.down.keys.clear();
  s.up.keys.clear();

  // Stops at the first event that has to wait, and everything behind it waits too, keeping the
  // order. A key's down and up queued together take two frames, the down in the first.
  size_t applied = 0;
  while (applied < s.queue.size() && Apply(s, s.queue[applied])) ++applied;
  s.queue.erase(s.queue.begin(), s.queue.begin() + long(applied));

  // True while at least one touch is on. Lifting one of two fingers gives no primary_up, and
  // neither does one finger replacing another within a frame.
  s.primary = false;
  for (int i = 0; i < s.touch_count; ++i) s.primary = s.primary || !Ended(s.touches[i].touch.phase);
  s.primary_down = s.primary && !was_primary;
  s.primary_up = !s.primary && was_primary;
}

void Input::Install(World& world) { world.Service<EventSystem>(); }

// Leaves the screen size, the pointer event count, the recorder and the live flag as they are.
void Input::Reset() {
  State& s = S();
  s.queue.clear();
  s.touch_count = 0;
  for (int b = 0; b < 3; ++b) s.mouse_held[b] = s.mouse_down[b] = s.mouse_up[b] = false;
  s.mouse_pos = {};
  s.primary = s.primary_down = s.primary_up = false;
  s.wheel = 0;
  s.held.keys.clear();
  s.down.keys.clear();
  s.up.keys.clear();
}

}  // namespace engine
