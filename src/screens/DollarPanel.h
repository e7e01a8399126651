#pragma once

#include "framework/PanelBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The cash event's balance and the time left in it, opened from the home screen's cash button.
// The game controller's one-second clock sends it the home screen's timer codes.
class DollarPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* bg = nullptr;
  engine::Text* dollar_text = nullptr;
  engine::Text* timer_text = nullptr;

  void InitPanel() override;
  // Every show: the balance written again and the content grows in.
  void OnEnable() override;
  void CallPanelMethod(int method, const Pebblekit::PanelArgs& data) override;

  void ChangeDollarTimer();
  // The event is over: closes the panel when it is on screen.
  void DollarOver();

 private:
  void Close(bool with_page);
  void WriteTimer();

  engine::Image* dim_ = nullptr;
  bool closing_ = false;
};
