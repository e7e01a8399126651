#include "framework/KeyCheck.h"

#include <exception>

#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "framework/DataEncryption.h"

namespace Pebblekit {
namespace {

bool Deciphers(const std::string& value, const std::string& key) {
  try {
    DataEncryption::Decipher(value, key);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

const char* kOtherKey =
    "the cipher_key setting cannot decipher the saved profile: it was saved under another key "
    "(set the key it was saved with in settings.json or DELVORA_CIPHER_KEY)";

}  // namespace

std::string KeyCheck::KeySettingError() {
  const std::string key = DataEncryption::key();
  if (key.empty()) return "the cipher_key setting is missing (settings.json or DELVORA_CIPHER_KEY)";
  if (key.size() != 16 && key.size() != 24 && key.size() != 32)
    return "the cipher_key setting is " + std::to_string(key.size()) + " bytes long; the cipher takes 16, 24 or 32";
  return "";
}

std::string KeyCheck::Verify(engine::PrefStore& store) {
  if (std::string e = KeySettingError(); !e.empty()) return e;
  const std::string key = DataEncryption::key();
  if (store.HasKey(kKey)) {
    try {
      if (DataEncryption::Decipher(store.GetString(kKey), key) == kText) return "";
    } catch (const std::exception&) {
    }
    return kOtherKey;
  }
  // A profile of a build before the check value: the key must decipher most of what is stored
  // (a wrong key passes the padding check of about one value in 256; a damaged value or two
  // under the right key must not lock the player out).
  int total = 0, readable = 0;
  for (const std::string& k : store.Keys()) {
    ++total;
    readable += Deciphers(store.GetString(k), key);
  }
  if (total > 0 && readable * 2 <= total) return kOtherKey;
  if (!store.SetString(kKey, DataEncryption::Encrypt(kText, key)))
    engine::Log::Error("cannot store the key check value; it is written at the next start");
  return "";
}

}  // namespace Pebblekit
