#include "replay/DigRecorder.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "data/LifetimeStats.h"
#include "data/PlayerDataManager.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "framework/UICenter.h"
#include "game/GroundManager.h"
#include "replay/ReplayHost.h"

namespace {

using Profile = std::map<std::string, std::string>;

// Frames kept before a dig at most, however long a request stays open: a sponsored video and
// the waiting overlay's time-out fit in well.
constexpr size_t kMostLeadFrames = 60 * 30;

// Run-time values tracked at once; a few are enough for the game's.
constexpr size_t kMaxTracked = 16;

struct Tracked {
  std::string name;
  std::function<int64_t()> get;
  std::function<void(int64_t)> set;
};

// One frame before a dig, as it began. Values of tracked slots not live then are not kept.
struct Lead {
  int64_t frame = 0;
  float dt = 0;
  std::mt19937_64 random;
  std::shared_ptr<const Profile> profile;
  double clock = 0;
  std::array<int64_t, kMaxTracked> values{};
  std::bitset<kMaxTracked> live;
  // Nothing was open at its start: no host request waiting, game time running.
  bool quiet = true;
  // What was on screen: the panel on top (an index into State::panels, -1 none) and the offline
  // award waiting.
  int top = -1;
  int64_t offline_award = 0;
  // How many pop-ups had been closed back to the home screen (State::closed).
  size_t closed = 0;
};

// The last frames before a dig, oldest first, in slots that are reused: a frame costs no
// allocation. It grows only while the host keeps a request open (a video the player watches
// before the dig), so that a recording never starts in the middle of one.
class Leads {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  const Lead& front() const { return slots_[head_]; }
  const Lead& operator[](size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  Lead& Next() {
    if (count_ == slots_.size()) Grow();
    return slots_[(head_ + count_++) % slots_.size()];
  }
  // Drops the oldest frames down to `keep`, but only so far that the oldest one left begins
  // `keep` frames with nothing open (what opened a request, a button's press animation, lies
  // in them); past `most` frames (a pause held for long) it drops them anyway.
  void Trim(size_t keep, size_t most) {
    if (count_ > most) {
      head_ = (head_ + count_ - most) % slots_.size();
      count_ = most;
    }
    if (count_ <= keep) return;
    // The newest front that has `keep` quiet frames from it on.
    size_t run = 0, front = 0;
    for (size_t i = count_; i-- > 1;) {
      run = (*this)[i].quiet ? run + 1 : 0;
      if (run >= keep && i + keep <= count_) {
        front = i;
        break;
      }
    }
    head_ = (head_ + front) % slots_.size();
    count_ -= front;
  }
  void clear() { head_ = count_ = 0; }

 private:
  void Grow() {
    std::vector<Lead> bigger(std::max<size_t>(DigRecorder::kLeadFrames + 2, slots_.size() * 2));
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(slots_[(head_ + i) % slots_.size()]);
    slots_ = std::move(bigger);
    head_ = 0;
  }
  std::vector<Lead> slots_;
  size_t head_ = 0, count_ = 0;
};

struct State {
  engine::World* world = nullptr;
  int hook = 0;
  Leads leads;
  // Input stamped with the frame that will apply it, until it is older than every lead.
  std::deque<DigRecording::Event> pending;
  std::deque<DigRecording::AdAnswer> pending_ads;
  std::string ground_random;
  // The profile made from the store at its last look: frames share it until the store changes.
  const engine::PrefStore* seen_store = nullptr;
  uint64_t seen_revision = 0;
  std::shared_ptr<const Profile> profile;
  std::optional<DigRecording> current;
  int64_t base = 0;
  DigRecorder::EndHandler playback;
  // A playback's hold on the ground's next layout.
  std::function<void()> layout;
  // Slots keep their place once taken, so a lead's values stay where they were kept.
  std::vector<Tracked> tracked;
  // The panel names met on top, so that a lead keeps an index, not a copy; the one on top at
  // the last look; the pop-ups closed back to the home screen so far, each once.
  std::vector<std::string> panels;
  int top = -1;
  std::vector<std::string> closed;
};

State& S() {
  static State s;
  return s;
}

// Keys that are not the player's progress: the recordings themselves and the lifetime figures.
bool Kept(const std::string& key) { return key != DigRecording::kKey && key != LifetimeStats::kKey; }

const std::shared_ptr<const Profile>& StoredProfile(State& s) {
  const engine::PrefStore& store = engine::PrefStore::Current();
  if (s.profile && &store == s.seen_store && store.revision() == s.seen_revision) return s.profile;
  auto out = std::make_shared<Profile>();
  for (const std::string& k : store.Keys())
    if (Kept(k)) out->emplace(k, store.GetString(k, ""));
  s.seen_store = &store;
  s.seen_revision = store.revision();
  s.profile = std::move(out);
  return s.profile;
}

std::string Text(const std::mt19937_64& r) {
  std::ostringstream os;
  os << r;
  return os.str();
}

// The screens of the game itself; any other panel over or instead of the home screen is one of
// its pop-ups or side screens.
bool OwnScreen(const std::string& name) { return name == "LogoPanel" || name == "StartPanel" || name == "GamePanel"; }

// Follows the navigator's top panel and notes each pop-up that closes back to the home screen.
void WatchPanels(State& s) {
  const auto* ui = Pebblekit::UICenter::instance;
  const std::string* now = ui && ui->current_panel ? &*ui->current_panel : nullptr;
  if (now == nullptr) {
    s.top = -1;
    return;
  }
  if (s.top >= 0 && s.panels[s.top] == *now) return;
  const std::string* was = s.top >= 0 ? &s.panels[s.top] : nullptr;
  if (was && *now == "StartPanel" && !OwnScreen(*was) &&
      std::find(s.closed.begin(), s.closed.end(), *was) == s.closed.end())
    s.closed.push_back(*was);
  auto it = std::find(s.panels.begin(), s.panels.end(), *now);
  if (it == s.panels.end()) it = s.panels.insert(s.panels.end(), *now);
  s.top = static_cast<int>(it - s.panels.begin());
}

void BeginFrame(engine::World& w) {
  State& s = S();
  const float dt = w.time().unscaledDeltaTime;
  if (!s.playback) WatchPanels(s);
  if (s.current) {
    s.current->AddStep(dt);
    return;
  }
  if (s.playback) return;
  Lead& lead = s.leads.Next();
  lead.frame = w.time().frameCount;
  lead.dt = dt;
  lead.random = engine::Random::Engine();
  lead.profile = StoredProfile(s);
  lead.clock = engine::Clock::Now();
  lead.live.reset();
  lead.quiet = engine::Time::timeScale() == 1.f && !ReplayHost::Get().HasOpenRequest();
  lead.top = s.top;
  lead.offline_award = PlayerDataManager::logout_award_time;
  lead.closed = s.closed.size();
  for (size_t i = 0; i < s.tracked.size(); ++i)
    if (s.tracked[i].get) {
      lead.values[i] = s.tracked[i].get();
      lead.live.set(i);
    }
  s.leads.Trim(DigRecorder::kLeadFrames, kMostLeadFrames);
  while (!s.pending.empty() && s.pending.front().frame < s.leads.front().frame) s.pending.pop_front();
  while (!s.pending_ads.empty() && s.pending_ads.front().frame < s.leads.front().frame) s.pending_ads.pop_front();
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
  if (!enabled) return;
  s.world = &world;
  s.hook = world.AddHook(engine::World::Phase::BEGIN_FRAME, [](engine::World& w) { BeginFrame(w); });
  engine::Input::SetRecorder(&Record);
  engine::Button::SetClickRecorder(&RecordClick);
  // The profile's values that live only while the process runs, and the cash event's state,
  // which the clock may have ended in memory only.
  using PD = PlayerDataManager;
  TrackValue("non_dollar_count", PD::non_dollar_count);
  TrackValue("new_fish_count", PD::new_fish_count);
  TrackValue("isDollar", PD::isDollar);
  TrackValue("dollar_bottom", PD::dollar_bottom);
  TrackValue("isFirstShare", PD::isFirstShare);
  TrackValue("isFirstRate", PD::isFirstRate);
  TrackValue("non_rate_count", PD::non_rate_count);
}

void DigRecorder::BeforeLayout() {
  State& s = S();
  if (s.layout) {
    s.layout();
    return;
  }
  if (s.world == nullptr || s.playback) return;
  s.ground_random = RandomState();
}

void DigRecorder::SetLayoutHandler(std::function<void()> handler) { S().layout = std::move(handler); }

void DigRecorder::Uninstall() {
  State& s = S();
  if (s.world) s.world->RemoveHook(s.hook);
  engine::Input::SetRecorder(nullptr);
  engine::Button::SetClickRecorder(nullptr);
  s.world = nullptr;
  s.leads.clear();
  s.pending.clear();
  s.pending_ads.clear();
  s.current.reset();
  s.seen_store = nullptr;
  s.profile.reset();
  s.top = -1;
  s.closed.clear();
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
  for (size_t i = 0; i < s.tracked.size(); ++i)
    if (first.live.test(i) && s.tracked[i].get) r.runtime[s.tracked[i].name] = first.values[i];
  r.before.top = first.top >= 0 ? s.panels[first.top] : "";
  r.before.closed.assign(s.closed.begin(), s.closed.begin() + static_cast<std::ptrdiff_t>(first.closed));
  r.before.offline_award = first.offline_award;
  r.ads_mode = DigRecorder::ads_mode;
  r.screen_w = static_cast<int>(engine::Canvas::kWidth);
  r.screen_h = static_cast<int>(engine::Input::canvasHeight() + 0.5f);
  for (size_t i = 0; i < s.leads.size(); ++i) r.AddStep(s.leads[i].dt);
  s.base = first.frame;
  for (const DigRecording::Event& e : s.pending)
    if (e.frame >= s.base) r.events.push_back({e.frame - s.base, e.event, e.click});
  for (const DigRecording::AdAnswer& a : s.pending_ads)
    if (a.frame >= s.base) r.ads.push_back({a.frame - s.base, a.video, a.watched});
  s.current = std::move(r);
  s.leads.clear();
  s.pending.clear();
  s.pending_ads.clear();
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
  const int64_t frames = r.FrameCount();
  std::erase_if(r.events, [frames](const DigRecording::Event& e) { return e.frame >= frames; });
  std::erase_if(r.ads, [frames](const DigRecording::AdAnswer& a) { return a.frame >= frames; });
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
  s.pending_ads.clear();
}

void DigRecorder::Track(const std::string& name, std::function<int64_t()> get, std::function<void(int64_t)> set) {
  State& s = S();
  auto it = std::find_if(s.tracked.begin(), s.tracked.end(), [&name](const Tracked& t) { return t.name == name; });
  if (it == s.tracked.end()) {
    if (s.tracked.size() == kMaxTracked) {
      engine::Log::Error("dig recorder: no room to track {}", name);
      return;
    }
    it = s.tracked.insert(s.tracked.end(), Tracked{name, {}, {}});
  }
  it->get = std::move(get);
  it->set = std::move(set);
}

void DigRecorder::Untrack(const std::string& name) {
  for (Tracked& t : S().tracked)
    if (t.name == name) t.get = nullptr, t.set = nullptr;
}

std::map<std::string, int64_t> DigRecorder::RuntimeValues() {
  std::map<std::string, int64_t> out;
  for (const Tracked& t : S().tracked)
    if (t.get) out[t.name] = t.get();
  return out;
}

void DigRecorder::SetRuntimeValues(const std::map<std::string, int64_t>& values) {
  for (const Tracked& t : S().tracked) {
    auto it = values.find(t.name);
    if (it != values.end() && t.set) t.set(it->second);
  }
}

void DigRecorder::OnAdAnswer(bool video, bool watched) {
  State& s = S();
  if (s.world == nullptr || s.playback) return;
  // Like a button press: as far as the game can tell, before the next frame.
  DigRecording::AdAnswer a{s.world->time().frameCount + 1, video, watched};
  if (s.current) {
    a.frame -= s.base;
    s.current->ads.push_back(a);
  } else {
    s.pending_ads.push_back(a);
  }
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
