// Decipher on arbitrary stored text: it either returns valid UTF-8 or throws std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "framework/DataEncryption.h"

namespace {

const std::string kKey = "Tn8Kq2Wz5Lc7Hv3Jx6Bm9Pr4Fs1Dg0Ya";

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::string plain = Pebblekit::DataEncryption::Decipher(text, kKey);
    if (!ValidUtf8(plain)) std::abort();
  } catch (const std::runtime_error&) {
  }
  // Whatever the input, enciphering it gives text that deciphers back: exactly for ASCII, and
  // once repaired, UTF-8 text is stable.
  using Pebblekit::DataEncryption;
  const std::string again = DataEncryption::Decipher(DataEncryption::Encrypt(text, kKey), kKey);
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii && again != text) std::abort();
  if (!ValidUtf8(again) || DataEncryption::Decipher(DataEncryption::Encrypt(again, kKey), kKey) != again) std::abort();
  return 0;
}
