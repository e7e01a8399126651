/*
 * Pins the text format made by DataEncryption: AES in ECB mode with PKCS#7 padding, written as
 * Base64. Known pairs from the openssl tool are checked in both directions, first with a key
 * passed in and then with the key taken from the settings. Later tests cover the length of the
 * output, the exception types for bad text and bad keys, and the Base64 helpers alone.
 */
#include "framework/DataEncryption.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Settings.h"

using Pebblekit::DataEncryption;

namespace {
// 32 characters, which makes a 256-bit key. It has to equal the default cipher_key of the
// settings, as the settings test compares the two.
const std::string kKey = "Tn8Kq2Wz5Lc7Hv3Jx6Bm9Pr4Fs1Dg0Ya";
}

TEST(DataEncryptionTest, MatchesOpensslAes256EcbBase64) {
  // Expected texts from `openssl enc -aes-256-ecb -K <hex key> -base64 -A`.
  struct Case {
    std::string plain, cipher;
  };
  for (const Case& c : {Case{"1000", "Ygx0e22mQZk6ZPgII+DC0Q=="}, Case{"0", "+BNpuJlrXl3Lmzkm6MFlag=="},
                        Case{"-1", "mhQTMxjmoy+LpH969jcdGw=="}, Case{"深掘者", "U0ZjM+85I5DDp2xm8XGvkg=="},
                        Case{"0123456789abcdef", "/6y3PfAlDsUragNFObGruX70ukyTyIRYYnsqR89TGWA="},
                        Case{"", "fvS6TJPIhFhieypHz1MZYA=="}}) {
    EXPECT_EQ(DataEncryption::Encrypt(c.plain, kKey), c.cipher) << c.plain;
    EXPECT_EQ(DataEncryption::Decipher(c.cipher, kKey), c.plain) << c.plain;
  }
  // A 16-byte key is accepted as well as a 32-byte one.
  EXPECT_EQ(DataEncryption::Encrypt("42", "0123456789abcdef"), "rMO9EdvXEdOlVFS/JDxKrg==");
}

TEST(DataEncryptionTest, KeyComesFromTheSettingsWithTheSavedDefault) {
  engine::Settings::Reset();
  EXPECT_EQ(DataEncryption::key(), kKey);
  EXPECT_EQ(DataEncryption::Encrypt("1000"), "Ygx0e22mQZk6ZPgII+DC0Q==");
  // The override takes effect on the next call, so the key must be looked up per call and not
  // cached from the first use.
  engine::Settings::Override("cipher_key", "0123456789abcdef");
  EXPECT_EQ(DataEncryption::Encrypt("42"), "rMO9EdvXEdOlVFS/JDxKrg==");
  EXPECT_EQ(DataEncryption::Decipher("rMO9EdvXEdOlVFS/JDxKrg=="), "42");
  engine::Settings::Reset();
}

TEST(DataEncryptionTest, BlockCountFollowsTheValueLength) {
  struct Case {
    size_t bytes, chars;
    const char* tail;
  };
  // Padding adds 1 to 16 bytes. 15 bytes become 16, which Base64 writes as 24 characters ending in
  // "=="; 16 bytes gain a whole block, and the 32 bytes take 44 characters ending in "=".
  for (const Case& c : {Case{1, 24, "=="}, Case{15, 24, "=="}, Case{16, 44, "="}, Case{31, 44, "="}}) {
    const std::string text = DataEncryption::Encrypt(std::string(c.bytes, '7'), kKey);
    EXPECT_EQ(text.size(), c.chars) << c.bytes;
    EXPECT_EQ(text.substr(text.size() - std::string(c.tail).size()), c.tail) << c.bytes;
    // The character before the tail must not be another "=", so the tail is the complete padding
    // and not part of a longer one.
    EXPECT_NE(text[text.size() - std::string(c.tail).size() - 1], '=');
  }
  // Any 32-bit number is one block; the same value always gives the same text.
  EXPECT_EQ(DataEncryption::Encrypt("-2147483648", kKey).size(), 24u);
  EXPECT_EQ(DataEncryption::Encrypt("123", kKey), DataEncryption::Encrypt("123", kKey));
}

TEST(DataEncryptionTest, BadTextFailsToDecipher) {
  const std::string good = DataEncryption::Encrypt("hello", kKey);
  // Cut to 22 characters plus "==", this leaves the first block without its padding block. That
  // block's plain text ends in 'f', byte 102, which cannot be a padding length of 1 to 16.
  const std::string two_blocks = DataEncryption::Encrypt("0123456789abcdef", kKey);
  for (const std::string& bad :
       {std::string("not base64!"), std::string("abc"), std::string("Ygx0e22mQZk6ZPgII+DC0Q="), std::string(""),
        std::string("Ygx0e22m QZk6ZPgII+DC0Q=="), std::string("=gx0e22mQZk6ZPgII+DC0Q=="), std::string("AAAA"),
        two_blocks.substr(0, 24 - 2) + "==", std::string("Ygx0e22mQZk6ZPgII+DC0Q==Ygx0"),
        DataEncryption::Base64Encode(std::string(16, 'x'))}) {
    EXPECT_THROW(DataEncryption::Decipher(bad, kKey), std::runtime_error) << bad;
  }
  // A wrong key is noticed through the padding it produces, so this holds for this text and key
  // and is no general test for a wrong key.
  EXPECT_THROW(DataEncryption::Decipher(good, "0123456789abcdef"), std::runtime_error);
  // An unusable key raises invalid_argument, which a handler for the runtime_error of bad text
  // does not catch.
  EXPECT_THROW(DataEncryption::Encrypt("x", "short key"), std::invalid_argument);
}

TEST(DataEncryptionTest, Base64RoundTrip) {
  // Lengths 0 to 4 cover each remainder modulo 3. The last string is given its length so that the
  // leading zero byte is not taken as its end.
  for (const std::string& s : {std::string(""), std::string("f"), std::string("fo"), std::string("foo"),
                              std::string("foob"), std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(DataEncryption::Base64Decode(DataEncryption::Base64Encode(s)), s);
  }
  EXPECT_EQ(DataEncryption::Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(DataEncryption::Base64Decode("Zm8="), "fo");
}
