#include "replay/DigRecording.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "framework/DataEncryption.h"

namespace {

using json = nlohmann::json;

// Kinds and origins of the input queue (Input.cpp): an edited save must not name others.
constexpr int kEventKinds = 10;
constexpr int kOrigins = 3;

}  // namespace

void DigRecording::AddStep(float dt) {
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
    if (!e.click.empty())
      ev.push_back({e.frame, e.click});
    else
      ev.push_back({e.frame, e.event.kind, e.event.origin, e.event.id, e.event.code, e.event.pos.x, e.event.pos.y});
  }
  json ad = json::array();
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
  return j.dump();
}

std::optional<DigRecording> DigRecording::FromJson(const std::string& text, std::string* error) {
  try {
    const json j = json::parse(text);
    DigRecording r;
    r.version = j.value("version", 1);
    if (r.version < 1 || r.version > kVersion) throw std::invalid_argument("an unknown version of recording");
    r.ground_random = j.at("ground_random").get<std::string>();
    r.start_random = j.at("start_random").get<std::string>();
    r.start_clock = j.at("start_clock").get<double>();
    r.profile = j.at("profile").get<std::map<std::string, std::string>>();
    r.screen_w = j.at("screen").at(0).get<int>();
    r.screen_h = j.at("screen").at(1).get<int>();
    for (const json& s : j.at("steps")) {
      const Steps step{s.at(0).get<float>(), s.at(1).get<int64_t>()};
      if (!(step.dt > 0 && step.dt < 1) || step.count < 1) throw std::invalid_argument("a step out of range");
      r.steps.push_back(step);
    }
    const int64_t frames = r.FrameCount();
    for (const json& e : j.at("events")) {
      if (e.size() == 2) {
        Event click{e.at(0).get<int64_t>(), {}, e.at(1).get<std::string>()};
        if (click.frame < 0 || click.frame >= frames || click.click.empty())
          throw std::invalid_argument("a button press out of range");
        r.events.push_back(std::move(click));
        continue;
      }
      Event ev{e.at(0).get<int64_t>(),
               {e.at(1).get<int>(), e.at(2).get<int>(), e.at(3).get<int64_t>(), e.at(4).get<int>(),
                {e.at(5).get<float>(), e.at(6).get<float>()}},
               {}};
      if (ev.frame < 0 || ev.frame >= frames || ev.event.kind < 0 || ev.event.kind >= kEventKinds ||
          ev.event.origin < 0 || ev.event.origin >= kOrigins)
        throw std::invalid_argument("an input event out of range");
      r.events.push_back(ev);
    }
    if (j.contains("runtime")) r.runtime = j.at("runtime").get<std::map<std::string, int64_t>>();
    if (j.contains("ads_mode")) r.ads_mode = j.at("ads_mode").get<std::string>();
    if (j.contains("ads"))
      for (const json& a : j.at("ads")) {
        const AdAnswer answer{a.at(0).get<int64_t>(), a.at(1).get<int>() != 0, a.at(2).get<int>() != 0};
        if (a.size() != 3 || answer.frame < 0 || answer.frame >= frames)
          throw std::invalid_argument("an ad's answer out of range");
        r.ads.push_back(answer);
      }
    if (r.version >= 3) {
      const json& b = j.at("before");
      r.before.top = b.at("top").get<std::string>();
      r.before.closed = b.at("closed").get<std::vector<std::string>>();
      r.before.offline_award = b.at("offline_award").get<int64_t>();
      if (r.before.offline_award < -1) throw std::invalid_argument("an offline award out of range");
    }
    r.depth = j.at("depth").get<int32_t>();
    r.normal = j.at("normal").get<std::vector<int32_t>>();
    r.rare = j.at("rare").get<std::vector<int32_t>>();
    r.haul = j.at("haul").get<int64_t>();
    if (r.screen_w < 1 || r.screen_h < 1 || frames == 0) throw std::invalid_argument("no frames or no screen");
    return r;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

bool DigRecording::Save() const {
  // Not progress: a power cut may take the last recording back, and a dig need not wait for
  // the disk (a synced commit costs the headless digs a tenth of their speed).
  try {
    if (engine::PrefStore::Current().SetStringRelaxed(kKey, Pebblekit::DataEncryption::Encrypt(ToJson()))) return true;
    engine::Log::Error("cannot save {}: the preference store refused to write it", kKey);
  } catch (const std::exception& e) {
    engine::Log::Error("cannot save {}: {}", kKey, e.what());
  }
  return false;
}

std::optional<DigRecording> DigRecording::Load(std::string* error) {
  const auto text = GetStringData(kKey);
  if (!text) {
    if (error) *error = "no dig recorded yet";
    return std::nullopt;
  }
  return FromJson(*text, error);
}
