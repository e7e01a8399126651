#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "framework/PanelBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The lifetime statistics card, opened from the options: the player's figures over every dig
// and two bar charts of the last digs' depth and haul, drawn from plain sprites.
class StatsPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* bg = nullptr;

  // One chart: a bar per recent dig, oldest on the left, against a round axis top.
  struct Chart {
    engine::Node* plot = nullptr;
    engine::Node* empty = nullptr;
    engine::Text* top = nullptr;
    std::vector<engine::Node*> bars;
  };

  void InitPanel() override;
  // Every show: the figures are written afresh and the content grows in.
  void OnEnable() override;
  // Every hide: the content is put back to nothing at once, ready for the next show.
  void OnDisable() override;

  // Writes every figure and redraws both charts.
  void Refresh();
  // The smallest 1, 2 or 5 times a power of ten that is at least value (1 for 0 and below).
  static int64_t AxisTop(int64_t value);
  // The text a figure shows under its key of the layout ("digs", "earned", "played"...).
  static std::string Figure(const std::string& key);

  Chart depth_chart, haul_chart;

 private:
  void Close();
  Chart BindChart(const char* path, engine::Color colour);
  static void Draw(Chart& chart, const std::vector<int64_t>& values, const std::string& unit);

  engine::Image* dim_ = nullptr;
  std::vector<std::pair<std::string, engine::Text*>> figures_;
};
