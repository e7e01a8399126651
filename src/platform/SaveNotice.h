#pragma once

#include <string>

#include "engine/Component.h"

// What the player is told about the save when it is not as it was left. A save that cannot
// be written keeps a strip at the top for the whole run; a recovered one shows a card until
// its OK button is pressed. Either stays over every other screen.
class SaveNotice : public engine::Component {
 public:
  enum class Kind { STRIP, CARD };
  static SaveNotice* Show(const std::string& text, Kind kind);
  // The card on screen, if any (the automatic-dig driver presses its OK).
  static SaveNotice* Card();
  void Close();

  void LateUpdate() override;
  void OnDestroy() override;

  Kind kind = Kind::STRIP;
  std::string text;
};
