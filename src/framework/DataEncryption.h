#pragma once

#include <string>

namespace Pebblekit {

// AES (ECB, PKCS#7) over the UTF-8 bytes of a text, stored as standard Base64 with "=" padding.
// The key's UTF-8 bytes are the AES key: 16, 24 or 32 bytes.
class DataEncryption {
 public:
  // The key setting "cipher_key" (settings.json, DELVORA_CIPHER_KEY); empty when unset. Its
  // shipped value must stay the same for saved profiles to remain readable.
  static std::string key();

  static std::string Encrypt(const std::string& content);
  static std::string Encrypt(const std::string& content, const std::string& k);
  // Throws std::runtime_error on text that is not Base64, not whole blocks, or badly padded.
  static std::string Decipher(const std::string& content);
  static std::string Decipher(const std::string& content, const std::string& k);

  static std::string Base64Encode(const std::string& bytes);
  static std::string Base64Decode(const std::string& text);
};

}  // namespace Pebblekit
