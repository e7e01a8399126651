#pragma once

#include "framework/PanelBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The options: sound and vibration switches (stored at once) and the user agreement and privacy
// pages, opened in the system browser from the build's addresses.
class OptionPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* bg = nullptr;
  engine::Node* vibrate_open = nullptr;
  engine::Node* vibrate_close = nullptr;
  engine::Node* audio_open = nullptr;
  engine::Node* audio_close = nullptr;
  // The language button's label: the shown language, in its own script.
  engine::Text* language_text = nullptr;

  void InitPanel() override;
  // Every show: the content grows in.
  void OnEnable() override;
  // Every hide: the content is put back to nothing at once, ready for the next show.
  void OnDisable() override;

  void CloseOrOpenVibrate();
  void CloseOrOpenAudio();
  // English and Chinese in turn; every shown text follows at once.
  void ChangeLanguage();
  // Shows each switch's "open" picture when it is on and its "close" picture when it is off.
  void ShowSwitches();

 private:
  void Close();
  void OpenAddress(const char* setting_key);

  engine::Image* dim_ = nullptr;
};
