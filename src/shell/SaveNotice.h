#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/GameLanguage.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "shell/SaveFile.h"

namespace engine {
class RectTransform;
class SqlitePrefStore;
class Text;
class World;
}  // namespace engine

// What the player is told about the save when it is not as it was left. A save that cannot
// be written keeps a strip at the top for the whole run, in a band of its own that the screens
// make room for (Canvas::SetTopBand), so it hides nothing of theirs; a recovered one shows a
// card until its OK button is pressed. Either stays over every other screen, in the language of
// the moment (the strip stays through a change of language in the options).
class SaveNotice : public engine::Component {
 public:
  enum class Kind { STRIP, CARD };
  static SaveNotice* Show(const std::vector<SaveFile::Sentence>& says, Kind kind);
  // What the save's opening found, when it is not as it was left: a line on the console, and
  // the card (the strip while the store cannot be written) on screen.
  static void ShowOpened(const SaveFile::Opened& opened);
  // From the end of this frame on, the write strip follows a writable store's last write (a
  // read-only store keeps the strip its opening put up).
  static void FollowStore(engine::World& world, std::shared_ptr<engine::SqlitePrefStore> store);
  // The card closed, when one is up (an automatic dig finds it in its way).
  static void CloseCard();
  // The card on screen, if any (the automatic-dig driver presses its OK).
  static SaveNotice* Card();
  // Called every frame with the store's last write error: a strip while it is not empty, none
  // once it is.
  static void FollowWrites(const std::string& write_error);
  static std::string Reason(const std::string& write_error);
  static SaveNotice* WriteStrip();
  void Close();

  void LateUpdate() override;
  void OnDestroy() override;

  Kind kind = Kind::STRIP;
  std::vector<SaveFile::Sentence> says;

 private:
  void Words();
  void Forget();
  // The strip's height in its canvas's layout units: its text's, two lines at the least.
  float StripHeight();
  // Stacks the strips from the top and keeps the band they take.
  static void PlaceStrips();

  engine::RectTransform* back_ = nullptr;
  engine::Text* body_ = nullptr;
  engine::Text* title_ = nullptr;
  engine::Text* ok_ = nullptr;
  std::string measured_text_, measured_cjk_;
  engine::Vec2 measured_for_;
  float height_ = 0;
  GameLanguage::Language shown_in_ = GameLanguage::en;
};
