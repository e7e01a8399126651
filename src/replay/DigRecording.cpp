/*
 * Turns a recorded dig into JSON text and back, and keeps the last one enciphered in the
 * preference store. When text is read, small checkers throw at the first value that is missing, of
 * the wrong type or out of range. FromJson catches that, so a caller gets either a whole recording
 * or none with a printable reason. Events and ad answers are checked against the total of the step
 * counts, so the steps have to be parsed before them.
 */
#include "replay/DigRecording.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdio>

#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "framework/DataEncryption.h"

namespace {

using json = nlohmann::json;

// Kinds and origins of the input queue (Input.cpp): an edited save must not name others.
constexpr int kEventKinds = 10;
constexpr int kOrigins = 3;

// What a real dig can produce, with room to spare: a recording past these is not one.
constexpr int64_t kMaxFrames = 6ll * 3600 * 60;  // six hours at 60 frames a second
constexpr size_t kMaxEvents = 1u << 20;
constexpr size_t kMaxAds = 4096;
constexpr size_t kMaxItems = 100000;
constexpr size_t kMaxProfileKeys = 4096;
constexpr size_t kMaxText = 1u << 20;
// Bounds a run-time value on both sides of zero, as kMaxCoordinate does for a pointer's place.
constexpr int64_t kMaxRuntimeValue = 1ll << 30;
constexpr int64_t kMaxHaul = int64_t{1} << 53;
constexpr double kMaxCoordinate = 1e6;

// Never returns, so a checker may use its value right after the test that calls this.
[[noreturn]] void Reject(const std::string& what) { throw std::invalid_argument(what); }

// An integer field within [lo, hi]; a float, however round, is not one.
template <typename T>
T Int(const json& v, const char* what, int64_t lo, int64_t hi) {
  int64_t n = 0;
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    // Compared while still unsigned: a number above INT64_MAX would turn negative in the cast
    // below.
    if (u > static_cast<uint64_t>(hi)) Reject(std::string(what) + " out of range");
    n = static_cast<int64_t>(u);
  } else if (v.is_number_integer()) {
    n = v.get<int64_t>();
  } else {
    Reject(std::string(what) + " is not a whole number");
  }
  // Also catches an empty range: with no steps read, an event's hi is -1, which the unsigned test
  // above sees as a huge limit and lets through.
  if (n < lo || n > hi) Reject(std::string(what) + " out of range");
  return static_cast<T>(n);
}

double Real(const json& v, const char* what, double lo, double hi) {
  if (!v.is_number()) Reject(std::string(what) + " is not a number");
  const double d = v.get<double>();
  // Written as "not inside" so that a NaN, which fails every comparison, is refused too.
  if (!(d >= lo && d <= hi)) Reject(std::string(what) + " out of range");
  return d;
}

std::string Text(const json& v, const char* what, size_t max = kMaxText) {
  if (!v.is_string()) Reject(std::string(what) + " is not text");
  const auto& s = v.get_ref<const std::string&>();
  // The length is in bytes, and is checked on a reference before the text is copied.
  if (s.size() > max) Reject(std::string(what) + " too long");
  return s;
}

// Hands back its own argument, so the result lives only as long as the parsed document it came
// from.
const json& Array(const json& v, const char* what, size_t max) {
  if (!v.is_array()) Reject(std::string(what) + " is not a list");
  if (v.size() > max) Reject(std::string(what) + " too long");
  return v;
}

const json& At(const json& v, size_t i, const char* what) {
  // Indexing a const JSON array past its end is undefined, so the index is checked first.
  if (!v.is_array() || i >= v.size()) Reject(std::string(what) + " is too short");
  return v[i];
}

const json& Field(const json& j, const char* name) {
  const auto it = j.find(name);
  if (it == j.end()) Reject(std::string("no ") + name);
  return *it;
}

// Order and duplicates are kept: the playback compares these lists element by element with what
// its own dig found.
std::vector<int32_t> Items(const json& v, const char* what) {
  std::vector<int32_t> out;
  for (const json& id : Array(v, what, kMaxItems)) out.push_back(Int<int32_t>(id, what, 0, INT32_MAX));
  return out;
}

// The reason as one printable line: bytes of the file that are not printable ASCII (invalid
// UTF-8 among them) are shown as \xNN, never echoed raw.
std::string Printable(const std::string& s) {
  std::string out;
  // Cuts the input at 300 bytes, not the output: each byte may grow to four characters. Unsigned,
  // because a negative char would print as more than two hex digits.
  for (const unsigned char c : s.substr(0, 300)) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

void DigRecording::AddStep(float dt) {
  // Only an exactly equal step extends the last run, so no step is altered: 0.02, 0.02, 0.03
  // becomes {0.02, 2}, {0.03, 1}.
  if (!steps.empty() && steps.back().dt == dt) {
    ++steps.back().count;
    return;
  }
  steps.push_back({dt, 1});
}

int64_t DigRecording::FrameCount() const {
  int64_t n = 0;
  for (const Steps& s : steps) n += s.count;
  return n;
}

// Walks the runs, taking off the frames of each one passed. With runs of 2 and 1 frames, frame 2
// is past the first, becomes 0 and falls in the second; frame 3 runs off the end.
float DigRecording::StepAt(int64_t frame) const {
  for (const Steps& s : steps) {
    if (frame < s.count) return s.dt;
    frame -= s.count;
  }
  return 0;
}

std::string DigRecording::ToJson() const {
  json st = json::array(), ev = json::array();
  for (const Steps& s : steps) st.push_back({s.dt, s.count});
  for (const Event& e : events) {
    // A button press is written as two entries and an input event as seven; FromJson tells them
    // apart by that length alone.
    if (!e.click.empty())
      ev.push_back({e.frame, e.click});
    else
      ev.push_back({e.frame, e.event.kind, e.event.origin, e.event.id, e.event.code, e.event.pos.x, e.event.pos.y});
  }
  json ad = json::array();
  // The flags go out as 1 and 0 because Int refuses JSON booleans.
  for (const AdAnswer& a : ads) ad.push_back({a.frame, a.video ? 1 : 0, a.watched ? 1 : 0});
  json j = {{"version", version},
            {"ground_random", ground_random},
            {"start_random", start_random},
            {"start_clock", start_clock},
            {"profile", profile},
            {"runtime", runtime},
            {"screen", {screen_w, screen_h}},
            {"steps", st},
            {"events", ev},
            {"ads_mode", ads_mode},
            {"ads", ad},
            {"depth", depth},
            {"normal", normal},
            {"rare", rare},
            {"haul", haul}};
  if (version >= 3)
    j["before"] = {{"top", before.top}, {"closed", before.closed}, {"offline_award", before.offline_award}};
  // Throws on text that is not valid UTF-8; Save calls this inside its try, so that ends as a
  // failed save.
  return j.dump();
}

std::optional<DigRecording> DigRecording::FromJson(const std::string& text, std::string* error) {
  try {
    const json j = json::parse(text);
    if (!j.is_object()) Reject("not a JSON object");
    DigRecording r;
    r.version = j.contains("version") ? Int<int>(j["version"], "the version", 1, kVersion) : 1;
    r.ground_random = Text(Field(j, "ground_random"), "the ground's random state", 1 << 16);
    r.start_random = Text(Field(j, "start_random"), "the random state", 1 << 16);
    // Seconds since 1970, as a double: far past any clock a player has.
    r.start_clock = Real(Field(j, "start_clock"), "the start time", 0, 1e12);
    const json& profile = Field(j, "profile");
    if (!profile.is_object() || profile.size() > kMaxProfileKeys) Reject("the profile is not a set of values");
    for (const auto& [key, value] : profile.items()) r.profile[key] = Text(value, "a profile value");
    const json& screen = Field(j, "screen");
    r.screen_w = Int<int>(At(screen, 0, "the screen"), "the screen's width", 1, 16384);
    r.screen_h = Int<int>(At(screen, 1, "the screen"), "the screen's height", 1, 16384);
    int64_t frames = 0;
    for (const json& s : Array(Field(j, "steps"), "the steps", size_t(kMaxFrames))) {
      const double dt = Real(At(s, 0, "a step"), "a step", 0, 1);
      // Real lets both ends of its range through; a step of exactly 0 or 1 is refused here.
      if (!(dt > 0 && dt < 1)) Reject("a step out of range");
      const Steps step{static_cast<float>(dt), Int<int64_t>(At(s, 1, "a step"), "a step's count", 1, kMaxFrames)};
      // Tested again after narrowing: a tiny double such as 1e-60 becomes 0 as a float. The count
      // is compared with the room left, so the sum cannot pass kMaxFrames: with 1,295,990 of
      // 1,296,000 frames read, a run of 10 fits and one of 11 does not.
      if (!(step.dt > 0) || step.count > kMaxFrames - frames) Reject("more frames than a dig has");
      frames += step.count;
      r.steps.push_back(step);
    }
    for (const json& e : Array(Field(j, "events"), "the events", kMaxEvents)) {
      if (!e.is_array()) Reject("an event is not a list");
      const int64_t frame = Int<int64_t>(At(e, 0, "an event"), "an event's frame", 0, frames - 1);
      if (e.size() == 2) {
        Event click{frame, {}, Text(e[1], "a button press", 4096)};
        // An empty path marks an input event, so a press without one would be replayed as the
        // wrong kind.
        if (click.click.empty()) Reject("a button press out of range");
        r.events.push_back(std::move(click));
        continue;
      }
      // From here on the entries can be indexed without At.
      if (e.size() != 7) Reject("an input event out of range");
      Event ev{frame,
               {Int<int>(e[1], "an event's kind", 0, kEventKinds - 1), Int<int>(e[2], "an event's origin", 0, kOrigins - 1),
                Int<int64_t>(e[3], "an event's pointer", INT64_MIN, INT64_MAX),
                Int<int>(e[4], "an event's key", INT32_MIN, INT32_MAX),
                {static_cast<float>(Real(e[5], "an event's place", -kMaxCoordinate, kMaxCoordinate)),
                 static_cast<float>(Real(e[6], "an event's place", -kMaxCoordinate, kMaxCoordinate))}},
               {}};
      r.events.push_back(ev);
    }
    if (j.contains("runtime")) {
      const json& runtime = j["runtime"];
      if (!runtime.is_object() || runtime.size() > 256) Reject("the run-time values are not a set of numbers");
      for (const auto& [name, value] : runtime.items())
        r.runtime[name] = Int<int64_t>(value, "a run-time value", -kMaxRuntimeValue, kMaxRuntimeValue);
    }
    if (j.contains("ads_mode")) r.ads_mode = Text(j["ads_mode"], "the ads' mode", 64);
    if (j.contains("ads"))
      for (const json& a : Array(j["ads"], "the ads", kMaxAds)) {
        if (!a.is_array() || a.size() != 3) Reject("an ad's answer out of range");
        r.ads.push_back({Int<int64_t>(a[0], "an ad's frame", 0, frames - 1), Int<int>(a[1], "an ad's kind", 0, 1) != 0,
                         Int<int>(a[2], "an ad's answer", 0, 1) != 0});
      }
    // Must match the condition in ToJson: from version 3 on the field is required, and in older
    // recordings the defaults stand for "not recorded".
    if (r.version >= 3) {
      const json& b = Field(j, "before");
      if (!b.is_object()) Reject("what was on screen before the dig is not a set");
      r.before.top = Text(Field(b, "top"), "the screen before the dig", 64);
      for (const json& c : Array(Field(b, "closed"), "the pop-ups closed before the dig", 64))
        r.before.closed.push_back(Text(c, "a pop-up closed before the dig", 64));
      r.before.offline_award = Int<int64_t>(Field(b, "offline_award"), "an offline award", -1, kMaxHaul);
    }
    r.depth = Int<int32_t>(Field(j, "depth"), "the depth", 0, 1000000);
    r.normal = Items(Field(j, "normal"), "the items found");
    r.rare = Items(Field(j, "rare"), "the rare items found");
    r.haul = Int<int64_t>(Field(j, "haul"), "the haul", 0, kMaxHaul);
    // An empty list of steps passes the loop above, so it is caught here.
    if (frames == 0) Reject("no frames or no screen");
    return r;
  } catch (const std::exception& e) {
    if (error) *error = Printable(e.what());
    return std::nullopt;
  }
}

bool DigRecording::Save() const {
  // Not progress: a power cut may take the last recording back, and a dig need not wait for
  // the disk (a synced commit costs the headless digs a tenth of their speed).
  try {
    // A refused write and an exception both end in a log line and false; nothing is thrown to the
    // caller by either.
    if (engine::PrefStore::Current().SetStringRelaxed(kKey, Pebblekit::DataEncryption::Encrypt(ToJson()))) return true;
    engine::Log::Error("cannot save {}: the preference store refused to write it", kKey);
  } catch (const std::exception& e) {
    engine::Log::Error("cannot save {}: {}", kKey, e.what());
  }
  return false;
}

std::optional<DigRecording> DigRecording::Load(std::string* error) {
  const auto text = GetStringData(kKey);
  // A missing recording gets its own reason, apart from those FromJson gives for text it cannot
  // accept.
  if (!text) {
    if (error) *error = "no dig recorded yet";
    return std::nullopt;
  }
  return FromJson(*text, error);
}
