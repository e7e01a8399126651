/*
 * Fills a card of lifetime figures and two bar charts from LifetimeStats. InitPanel binds the text
 * nodes and builds the bars once; Refresh then copies the current numbers into them, at binding
 * and at each later show. Draw scales a chart to the round maximum that AxisTop picks. The card's
 * scale belongs to the open and close animation: OnDisable sets it to zero and OnEnable grows it.
 */
#include "screens/StatsPanel.h"

#include <algorithm>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/LifetimeStats.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Tools.h"
#include "screens/OverlayTools.h"

using LS = LifetimeStats;

namespace {

// Each key is used twice: as a node name under bg/figures and as the argument of Figure, which
// returns empty text for a key it has no line for. A new figure needs both.
constexpr const char* kFigures[] = {"digs",   "deepest", "best_haul", "earned",  "spent",
                                    "normal", "golden",  "rushes",    "revives", "played"};
constexpr float kBarGap = 4.f;
constexpr int32_t kWordMetre = 56;

std::string TwoDigits(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// As LifetimeStats::Duration, with the marks of the shown language.
std::string ShownDuration(double seconds) {
  // Fractions are dropped and negatives count as 0. 3725 s gives 1 and "02" for hours and minutes,
  // leaving out the 5 s; 125 s gives 2 and "05".
  const auto s = static_cast<int64_t>(std::max(0.0, seconds));
  if (s >= 3600) return GameLanguage::Format(UNIT_HOURS_MINUTES, {std::to_string(s / 3600), TwoDigits(s / 60 % 60)});
  if (s >= 60) return GameLanguage::Format(UNIT_MINUTES_SECONDS, {std::to_string(s / 60), TwoDigits(s % 60)});
  return GameLanguage::Format(UNIT_SECONDS, {std::to_string(s)});
}

}  // namespace

void StatsPanel::InitPanel() {
  engine::Node* root = node();
  bg = root->Find("bg");
  dim_ = BindImage(root, "dim");
  engine::Ref<StatsPanel> self(this);
  BindButton(root, "bg/btn_close", [self] {
    if (self) self->Close();
  });
  for (const char* key : kFigures)
    if (engine::Text* t = BindText(root, ("bg/figures/" + std::string(key) + "/value").c_str()))
      figures_.emplace_back(key, t);
  depth_chart = BindChart("bg/depth_chart", engine::Color::FromHex("#3a86ff"));
  haul_chart = BindChart("bg/haul_chart", engine::Color::FromHex("#f5b700"));
  Refresh();
}

void StatsPanel::OnEnable() {
  // A show before InitPanel has nothing bound yet; InitPanel refreshes by itself.
  if (!isInit) return;
  Refresh();
  OverlayTools::Grow(bg, dim_);
}

void StatsPanel::OnDisable() {
  if (bg == nullptr) return;
  // Stopped first, or a grow still running would scale the hidden card up again.
  engine::tw::Kill(bg);
  bg->SetLocalScale({0, 0, 0});
}

StatsPanel::Chart StatsPanel::BindChart(const char* path, engine::Color colour) {
  Chart c;
  engine::Node* chart = node()->Find(path);
  if (chart == nullptr) return c;
  c.plot = chart->Find("plot");
  c.empty = chart->Find("plot/empty");
  if (engine::Node* top = chart->Find("top")) c.top = top->GetComponent<engine::Text>();
  engine::Node* holder = chart->Find("plot/bars");
  if (holder == nullptr) return c;
  for (size_t i = 0; i < LS::kRecentDigs; ++i) {
    engine::Node* bar = holder->CreateChild("bar" + std::to_string(i));
    auto* rt = bar->AddComponent<engine::RectTransform>();
    // Anchored and pivoted at the bottom left, so Draw can place a bar by its left edge and let it
    // grow upwards.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    bar->AddComponent<engine::Image>()->color = colour;
    bar->SetActive(false);
    c.bars.push_back(bar);
  }
  return c;
}

void StatsPanel::Refresh() {
  for (auto& [key, text] : figures_) text->text = Figure(key);
  std::vector<int64_t> depths, hauls;
  for (const LS::Dig& d : LS::recent) {
    depths.push_back(d.depth);
    hauls.push_back(d.haul);
  }
  Draw(depth_chart, depths, GameLanguage::GetWords(kWordMetre));
  Draw(haul_chart, hauls, "");
}

void StatsPanel::Draw(Chart& chart, const std::vector<int64_t>& values, const std::string& unit) {
  if (chart.plot == nullptr) return;
  // The latest bars.size() values, oldest first.
  const size_t skip = values.size() > chart.bars.size() ? values.size() - chart.bars.size() : 0;
  const std::vector<int64_t> shown(values.begin() + static_cast<std::ptrdiff_t>(skip), values.end());
  const int64_t top = AxisTop(shown.empty() ? 0 : *std::max_element(shown.begin(), shown.end()));
  if (chart.top) chart.top->text = Pebblekit::Tools::GetCoinString(top) + unit;
  if (chart.empty) chart.empty->SetActive(shown.empty());
  auto* plot_rt = chart.plot->GetComponent<engine::RectTransform>();
  const engine::Vec2 size = plot_rt ? plot_rt->size() : engine::Vec2{0, 0};
  // With 10 bars on a plot 300 wide and 200 high, a slot is 30 and a bar 26; bar 2 starts at x 62.
  // A value of 30 under a top of 50 is 120 high. The divisor is at least 1 even without bars.
  const float slot = size.x / static_cast<float>(std::max<size_t>(chart.bars.size(), 1));
  for (size_t i = 0; i < chart.bars.size(); ++i) {
    engine::Node* bar = chart.bars[i];
    const bool used = i < shown.size();
    bar->SetActive(used && shown[i] > 0);
    if (!used) continue;
    auto* rt = bar->GetComponent<engine::RectTransform>();
    const float h = size.y * static_cast<float>(std::max<int64_t>(shown[i], 0)) / static_cast<float>(top);
    rt->sizeDelta = {slot - kBarGap, h};
    rt->SetAnchoredPosition({slot * static_cast<float>(i) + kBarGap / 2, 0});
  }
}

// Tries 1, 2, 5, 10, 20, 50 and so on: 137 gives 200. The result is never below 1, so Draw can
// divide by it.
int64_t StatsPanel::AxisTop(int64_t value) {
  int64_t power = 1;
  while (true) {
    for (int64_t step : {1, 2, 5})
      if (step * power >= value) return step * power;
    // Keeps step * power from overflowing: the last power tried is 10^17, and values above 5 *
    // 10^17 get INT64_MAX.
    if (power > INT64_MAX / 100) return INT64_MAX;
    power *= 10;
  }
}

std::string StatsPanel::Figure(const std::string& key) {
  using Pebblekit::Tools;
  if (key == "digs") return Tools::GetCoinString(LS::digs);
  if (key == "deepest") return Tools::GetCoinString(LS::deepest) + GameLanguage::GetWords(kWordMetre);
  if (key == "best_haul") return Tools::GetCoinString(LS::best_haul);
  if (key == "earned") return Tools::GetCoinString(LS::coins_earned);
  if (key == "spent") return Tools::GetCoinString(LS::coins_spent);
  if (key == "normal") return Tools::GetCoinString(LS::normal_items);
  if (key == "golden") return Tools::GetCoinString(LS::golden_items);
  if (key == "rushes") return Tools::GetCoinString(LS::golden_rushes);
  if (key == "revives") return Tools::GetCoinString(LS::revives);
  if (key == "played") return ShownDuration(LS::seconds_played);
  return "";
}

void StatsPanel::Close() {
  engine::Ref<StatsPanel> self(this);
  OverlayTools::Shrink(bg, dim_, [self] {
    if (self) OverlayTools::Open("OptionPanel", Pebblekit::UIAnimType::NONE);
  });
}
