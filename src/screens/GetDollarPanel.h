#pragma once

#include "framework/PanelBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// Offers the pending cash amount (found in a dig, or the share or rating bonus), taken by a
// rewarded video; closing forfeits it. Finishes the tutorial's cash step when it goes away.
class GetDollarPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* bg = nullptr;
  engine::Text* text_get_dollar = nullptr;
  engine::Node* teach_7 = nullptr;

  // The tutorial step this panel belongs to.
  static constexpr int kCashTeachStep = 7;

  void InitPanel() override;
  // Every show: the amount written, the content grows in, the hint shown at the cash step.
  void OnEnable() override;
  // Every hide: the tutorial's cash step is done.
  void OnDisable() override;

  void OnBtnCloseClick();
  void OnBtnGetClick();

 private:
  void OnVideoSuccess();
  void CloseAndGoOn();

  engine::Image* dim_ = nullptr;
};
