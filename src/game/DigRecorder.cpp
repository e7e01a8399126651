#include "game/DigRecorder.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/SqlitePrefStore.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "game/GroundManager.h"

namespace {

using Profile = std::map<std::string, std::string>;

// One frame before a dig, as it began.
struct Lead {
  int64_t frame = 0;
  float dt = 0;
  std::mt19937_64 random;
  std::shared_ptr<const Profile> profile;
  double clock = 0;
};

struct State {
  engine::World* world = nullptr;
  int hook = 0;
  std::deque<Lead> leads;
  // Input stamped with the frame that will apply it, until it is older than every lead.
  std::deque<DigRecording::Event> pending;
  std::string ground_random;
  // The store's values at the last look, and the profile made from them: frames share it
  // until the store changes.
  Profile seen;
  std::shared_ptr<const Profile> profile;
  std::optional<DigRecording> current;
  int64_t base = 0;
  DigRecorder::EndHandler playback;
};

State& S() {
  static State s;
  return s;
}

// Keys that are not the player's progress: the recordings themselves and the lifetime figures.
bool Kept(const std::string& key) { return key != DigRecording::kKey && key != "lifetime"; }

// The stores that keep their values in memory show them without copies.
const Profile* InMemory(engine::PrefStore& store) {
  if (auto* q = dynamic_cast<engine::SqlitePrefStore*>(&store)) return &q->Values();
  if (auto* m = dynamic_cast<engine::MemoryPrefStore*>(&store)) return &m->Values();
  return nullptr;
}

std::shared_ptr<const Profile> StoredProfile(State& s) {
  engine::PrefStore& store = engine::PrefStore::Current();
  const Profile* values = InMemory(store);
  if (values && s.profile && *values == s.seen) return s.profile;
  auto out = std::make_shared<Profile>();
  for (const std::string& k : store.Keys())
    if (Kept(k)) out->emplace(k, store.GetString(k, ""));
  if (values) s.seen = *values;
  s.profile = out;
  return out;
}

std::string Text(const std::mt19937_64& r) {
  std::ostringstream os;
  os << r;
  return os.str();
}

void BeginFrame(engine::World& w) {
  State& s = S();
  const float dt = w.time().unscaledDeltaTime;
  if (s.current) {
    s.current->AddStep(dt);
    return;
  }
  if (s.playback) return;
  s.leads.push_back({w.time().frameCount, dt, engine::Random::Engine(), StoredProfile(s), engine::Clock::Now()});
  while (s.leads.size() > DigRecorder::kLeadFrames) s.leads.pop_front();
  while (!s.pending.empty() && s.pending.front().frame < s.leads.front().frame) s.pending.pop_front();
}

void Keep(DigRecording::Event e) {
  State& s = S();
  if (s.current) {
    e.frame -= s.base;
    s.current->events.push_back(std::move(e));
  } else {
    s.pending.push_back(std::move(e));
  }
}

void Record(const engine::Input::RecordedEvent& e) {
  State& s = S();
  if (s.world == nullptr || s.playback) return;
  // Queued now, applied at the start of the next frame.
  Keep({s.world->time().frameCount + 1, e, {}});
}

// Simulated taps come from the automatic digs' driver, which presses at the end of a frame:
// as far as the game can tell, before the next one.
void RecordClick(engine::Button& b) {
  State& s = S();
  if (s.world == nullptr || s.playback) return;
  Keep({s.world->time().frameCount + 1, {}, b.node()->Path()});
}

}  // namespace

void DigRecorder::Install(engine::World& world) {
  State& s = S();
  if (s.world == &world) return;
  Uninstall();
  s.world = &world;
  s.hook = world.AddHook(engine::World::Phase::BEGIN_FRAME, [](engine::World& w) { BeginFrame(w); });
  engine::Input::SetRecorder(&Record);
  engine::Button::SetClickRecorder(&RecordClick);
  GroundManager::before_layout = [] {
    State& st = S();
    if (st.playback) return;
    st.ground_random = RandomState();
  };
}

void DigRecorder::Uninstall() {
  State& s = S();
  if (s.world) s.world->RemoveHook(s.hook);
  engine::Input::SetRecorder(nullptr);
  engine::Button::SetClickRecorder(nullptr);
  if (!s.playback) GroundManager::before_layout = nullptr;
  s.world = nullptr;
  s.leads.clear();
  s.pending.clear();
  s.current.reset();
  s.seen.clear();
  s.profile.reset();
}

bool DigRecorder::recording() { return S().current.has_value(); }

void DigRecorder::OnDigStart() {
  State& s = S();
  if (s.world == nullptr || s.playback || s.current || s.leads.empty()) return;
  const Lead& first = s.leads.front();
  DigRecording r;
  r.ground_random = s.ground_random;
  r.start_random = Text(first.random);
  r.start_clock = first.clock;
  r.profile = *first.profile;
  r.screen_w = 1080;
  r.screen_h = static_cast<int>(engine::Input::canvasHeight() + 0.5f);
  for (const Lead& l : s.leads) r.AddStep(l.dt);
  s.base = first.frame;
  for (const DigRecording::Event& e : s.pending)
    if (e.frame >= s.base) r.events.push_back({e.frame - s.base, e.event, e.click});
  s.current = std::move(r);
  s.leads.clear();
  s.pending.clear();
}

bool DigRecorder::OnDigEnd(int32_t depth, const std::vector<int32_t>& normal, const std::vector<int32_t>& rare,
                           int64_t haul) {
  State& s = S();
  if (s.playback) {
    s.playback(depth, normal, rare, haul);
    return false;
  }
  if (!s.current) return false;
  DigRecording r = std::move(*s.current);
  s.current.reset();
  r.depth = depth;
  r.normal = normal;
  r.rare = rare;
  r.haul = haul;
  // Input queued during this last frame belongs to no recorded frame.
  std::erase_if(r.events, [&r](const DigRecording::Event& e) { return e.frame >= r.FrameCount(); });
  if (r.Save()) return true;
  engine::Log::Error("the dig's recording could not be saved");
  return false;
}

void DigRecorder::SetPlayback(EndHandler on_end) {
  State& s = S();
  s.playback = std::move(on_end);
  s.current.reset();
  s.leads.clear();
  s.pending.clear();
}

std::string DigRecorder::RandomState() { return Text(engine::Random::Engine()); }

bool DigRecorder::SetRandomState(const std::string& text) {
  std::istringstream is(text);
  std::mt19937_64 r;
  is >> r;
  if (!is) return false;
  engine::Random::Engine() = r;
  return true;
}
