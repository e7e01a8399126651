#pragma once

#include <string>

namespace engine {
class PrefStore;
}

namespace Pebblekit {

// Guards a saved profile against a cipher key it was not saved with: the store holds a small
// value enciphered under the key of the first start, and a key that cannot decipher it stops
// start-up before anything is written (values are never re-enciphered under another key).
class KeyCheck {
 public:
  static constexpr const char* kKey = "key_check";
  static constexpr const char* kText = "Delvora key check";

  // Empty when the key setting fits the store (and the check value is then stored if it was
  // missing); otherwise the message start-up stops with. Nothing is written on failure.
  static std::string Verify(engine::PrefStore& store);
  // Empty when the key setting is one the cipher takes; otherwise what is wrong with it.
  static std::string KeySettingError();
};

}  // namespace Pebblekit
