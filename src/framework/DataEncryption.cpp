/*
 * Converts text to a Base64 string of AES blocks and back. Encrypt runs the cipher and then
 * encodes; Decipher reverses this by decoding strictly, checking for whole blocks, running the
 * cipher and repairing the result to valid UTF-8. Both directions share one cipher routine, which
 * holds no state between calls. Errors leave as exceptions, so callers must catch them.
 */
#include "framework/DataEncryption.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "engine/Settings.h"

namespace Pebblekit {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key's byte count alone selects the AES variant; it is neither padded nor hashed, so an empty
// key or one of 17 bytes throws.
const EVP_CIPHER* CipherFor(const std::string& k) {
  switch (k.size()) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      throw std::invalid_argument("Specified key is not a valid size for this algorithm.");
  }
}

std::string Run(const std::string& input, const std::string& k, bool encrypt) {
  const EVP_CIPHER* cipher = CipherFor(k);
  // A fresh context per operation: padding settings stick across re-initialisation.
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("cannot create a cipher context");
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(k.data());
  // The first null selects the default implementation, the second is the IV, which ECB does not
  // take.
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1) {
    throw std::runtime_error("cannot set up the cipher");
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  // Padding adds 1 to 16 bytes, so one extra block is always enough: 5 bytes become 16, and 16
  // become 32.
  std::string out(input.size() + 16, '\0');
  int written = 0;
  int last = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // The final step writes behind what the update produced, hence the offset. When deciphering,
  // this is where the padding is checked, so a wrong key usually fails here.
  if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1) {
    throw std::runtime_error("Padding is invalid and cannot be removed.");
  }
  out.resize(static_cast<size_t>(written + last));
  return out;
}

bool IsBase64Char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Invalid UTF-8 sequences become U+FFFD, as a text decoder does.
std::string DecodeUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    // A length of 0 marks a byte that cannot start a sequence: a stray continuation byte, C0 or C1
    // (always overlong), or F5 and above.
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
      } else {
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (s[i + k] & 0x3F);
      }
    }
    // Refuses overlong forms, surrogates and values past the Unicode range: E0 80 80 gives 0, ED
    // A0 80 gives 0xD800, F4 90 80 80 gives 0x110000.
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
      ok = false;
    }
    if (ok) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so the following bytes are judged afresh: C3 28 becomes U+FFFD
      // and "(".
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string DataEncryption::key() { return engine::Settings::Get("cipher_key"); }

std::string DataEncryption::Encrypt(const std::string& content) { return Encrypt(content, key()); }

std::string DataEncryption::Encrypt(const std::string& content, const std::string& k) {
  return Base64Encode(Run(content, k, true));
}

std::string DataEncryption::Decipher(const std::string& content) { return Decipher(content, key()); }

std::string DataEncryption::Decipher(const std::string& content, const std::string& k) {
  const std::string bytes = Base64Decode(content);
  // Padding makes even an empty text one full block, so zero bytes can never be a stored value.
  if (bytes.empty() || bytes.size() % 16 != 0) {
    throw std::runtime_error("The input data is not a complete block.");
  }
  return DecodeUtf8(Run(bytes, k, false));
}

std::string DataEncryption::Base64Encode(const std::string& bytes) {
  // The extra byte holds the terminating NUL that EVP_EncodeBlock writes: 16 bytes need 24
  // characters plus 1, and the resize drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string DataEncryption::Base64Decode(const std::string& text) {
  // EVP_DecodeBlock skips surrounding blanks and accepts "=" anywhere; the stored form is strict.
  if (text.size() % 4 != 0) throw std::runtime_error("The input is not a valid Base-64 string.");
  size_t pad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      // Padding may stand only in the last two places; the pad test below also refuses "ab=c",
      // where a character follows it.
      if (i + 2 < text.size()) throw std::runtime_error("The input is not a valid Base-64 string.");
      ++pad;
    } else if (!IsBase64Char(c) || pad > 0) {
      throw std::runtime_error("The input is not a valid Base-64 string.");
    }
  }
  // For one cipher block, 24 characters decode to 18 bytes, and the two "=" counted in pad bring
  // that down to 16.
  std::string out(3 * (text.size() / 4) + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw std::runtime_error("The input is not a valid Base-64 string.");
  // EVP_DecodeBlock counts the zero bytes behind "=" padding.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

}  // namespace Pebblekit
