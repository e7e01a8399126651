#pragma once

#include <string>

namespace Pebblekit {

// AES (ECB, PKCS#7) over the UTF-8 bytes of a text, stored as standard Base64 with "=" padding.
// The key's UTF-8 bytes are the AES key: 16, 24 or 32 bytes.
class DataEncryption {
 public:
  // The key setting "cipher_key"; its default keeps saved profiles readable.
  static std::string key();
  static constexpr const char* kDefaultKey = "Tn8Kq2Wz5Lc7Hv3Jx6Bm9Pr4Fs1Dg0Ya";

  static std::string Encrypt(const std::string& content);
  static std::string Encrypt(const std::string& content, const std::string& k);
  // Throws std::runtime_error on text that is not Base64, not whole blocks, or badly padded.
  static std::string Decipher(const std::string& content);
  static std::string Decipher(const std::string& content, const std::string& k);

  static std::string Base64Encode(const std::string& bytes);
  static std::string Base64Decode(const std::string& text);
};

}  // namespace Pebblekit
