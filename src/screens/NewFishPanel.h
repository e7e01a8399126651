#pragma once

#include <cstdint>
#include <string>

#include "data/PanelMethods.h"
#include "engine/Math.h"
#include "engine/Tween.h"
#include "framework/PanelBase.h"

namespace engine {
class CanvasGroup;
class Image;
class Routine;
class Text;
}  // namespace engine

// The short overlay over the home screen after a dig with first finds: each new item pops up
// in the middle and flies into the home screen's album button, then the home screen is back.
class NewFishPanel : public Pebblekit::PanelBase {
 public:
  // The name it has in the scenes, and registers under with the navigator.
  static constexpr const char* kPanelName = "NewFishPanel";

  engine::Image* icon = nullptr;
  engine::Vec3 icon_orgin;
  engine::Node* btn_collection_trans = nullptr;
  int32_t current_fish_id = 0;
  engine::Node* bg = nullptr;
  engine::Node* item_sparkle = nullptr;
  engine::Node* rainbow = nullptr;
  engine::Text* price = nullptr;
  engine::Text* price_multiple = nullptr;
  engine::Text* fish_name = nullptr;
  int64_t current_price_multiple = 2;

  static constexpr float kPopSeconds = 0.2f;
  static constexpr float kFlySeconds = 0.3f;
  static constexpr float kFlyScale = 0.5f;
  static constexpr float kBackSeconds = 0.3f;
  static constexpr float kSpinSeconds = 6.f;
  static constexpr float kDimAlpha = 0.62f;

  // Panel contract
  void InitPanel() override;
  // Layout field "album_button": the path of the home screen's album button below the navigator.
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
  // Every show: the next pending item, or straight back to the home screen when there is none.
  void OnEnable() override;
  // Hidden: a flight under way stops where it is.
  void OnDisable() override;

  void SetNewFish();
  // The first-find award of the item on screen, paid here; a video multiplies it.
  void GetCoin();
  void GetCoinByVideo();

  // The award of a pending id: normal_first_price or rare_first_price of its row; 0 for none.
  static int64_t FirstPrice(int32_t id);
  // Flights finished since the panel was created (tests).
  int flights() const { return flights_; }

 private:
  engine::Node* AlbumButton();
  engine::Vec3 AlbumPosition();
  engine::Routine PopAndFly(engine::Node* n);
  void Landed();
  engine::Routine AwardFlight();
  void Finish();
  void Decorate(bool on);
  void Spin();
  void FadeBackdrop(float to, float seconds);
  void PlayAudio(const std::string& name);
  void Tell(StartPanelMethod method);

  std::string album_button_path_ = "StartPanel/btn_collection";
  int flights_ = 0;
  engine::TweenPtr spin_;
  engine::Image* dim_ = nullptr;
  engine::CanvasGroup* bg_group_ = nullptr;
};
