/*
 * Exercises the typed save and read calls over an in-memory preference store, in which values lie
 * as enciphered text. A save turns the value into text, enciphers it and writes it; a read goes
 * the other way and falls back to the caller's default when a step fails. The tests also reach
 * past these calls, reading or planting stored text directly, to tell a stored value from a
 * returned default. Store, settings and captured log are process-wide, so the fixture sets them up
 * anew for each test.
 */
#include "framework/ArchivingBase.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "data/ProfileKeys.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Settings.h"
#include "framework/DataEncryption.h"

using Pebblekit::ArchivingBase;
using Pebblekit::DataEncryption;

namespace {

class ArchivingBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Settings::Reset();
    engine::Log::SetConsole(false);
    engine::Log::ClearCaptured();
    // A new store for each test lets the tests reuse short keys such as "n" and "s" and still find
    // them absent at first.
    store = std::make_shared<engine::MemoryPrefStore>();
    engine::PrefStore::Install(store);
  }
  void TearDown() override { engine::PrefStore::Install(nullptr); }

  std::string Stored(const std::string& key) { return DataEncryption::Decipher(store->GetString(key, "")); }
  // Enciphers correctly, so a read that refuses this text does so while parsing it, not while
  // deciphering.
  void StoreText(const std::string& key, const std::string& plain) {
    store->SetString(key, DataEncryption::Encrypt(plain));
  }
  // Error lines naming the key.
  static int ErrorLines(const std::string& key) {
    // The key must stand between blanks, otherwise a one-letter key such as "i" would match inside
    // ordinary words of a message.
    int n = 0;
    for (const auto& l : engine::Log::Captured())
      n += l.level == engine::Log::Level::ERROR && l.text.find(" " + key + " ") != std::string::npos;
    return n;
  }

  std::shared_ptr<engine::MemoryPrefStore> store;
};

}  // namespace

TEST_F(ArchivingBaseTest, ValueTexts) {
  EXPECT_EQ(ArchivingBase::ValueText(0), "0");
  EXPECT_EQ(ArchivingBase::ValueText(-42), "-42");
  EXPECT_EQ(ArchivingBase::ValueText(int64_t{9000000000}), "9000000000");
  EXPECT_EQ(ArchivingBase::ValueText(uint16_t{65535}), "65535");
  EXPECT_EQ(ArchivingBase::ValueText(6.1f), "6.1");
  EXPECT_EQ(ArchivingBase::ValueText(5.5f + 0.6f), "6.1");
  EXPECT_EQ(ArchivingBase::ValueText(0.0f), "0");
  // The sum is made and printed as a float. In double, 0.1 + 0.2 would need 0.30000000000000004.
  EXPECT_EQ(ArchivingBase::ValueText(0.1f + 0.2f), "0.3");
  // Eight digits are needed here: 0.3333333 reads back as a different float.
  EXPECT_EQ(ArchivingBase::ValueText(1.0f / 3.0f), "0.33333334");
  EXPECT_EQ(ArchivingBase::ValueText(16777216.0f), "16777216");
  // Shortest text that reads back as the same float.
  for (float f : {0.01f, 123.456f, 1e-7f, 3.4e38f, -2.5f}) {
    EXPECT_EQ(std::stof(ArchivingBase::ValueText(f)), f) << f;
  }
}

TEST_F(ArchivingBaseTest, SaveDataEnciphersTheValueText) {
  EXPECT_TRUE(ArchivingBase::SaveData(ProfileKeys::coin.key, int64_t{1000}));
  // Pins the exact stored text. A change of cipher, key or encoding would leave values already
  // saved unreadable, and it shows up here.
  EXPECT_EQ(store->GetString(ProfileKeys::coin.key, ""), "Ygx0e22mQZk6ZPgII+DC0Q==");
  EXPECT_TRUE(ArchivingBase::SaveData(ProfileKeys::current_dollar.key, 6.1f));
  EXPECT_EQ(Stored(ProfileKeys::current_dollar.key), "6.1");
  EXPECT_TRUE(ArchivingBase::SaveData(ProfileKeys::dollar_marker.key, "1"));
  EXPECT_EQ(Stored(ProfileKeys::dollar_marker.key), "1");
}

TEST_F(ArchivingBaseTest, FailedWriteLogsAndReturnsFalse) {
  store->FailWrites(true);
  EXPECT_FALSE(ArchivingBase::SaveData("k", 1));
  EXPECT_TRUE(engine::Log::HasCaptured("cannot save k:", engine::Log::Level::ERROR));
  // A failed save leaves no entry behind, so the next read still takes the absent-key path.
  EXPECT_FALSE(store->HasKey("k"));
  // The read still returns its default.
  EXPECT_EQ(ArchivingBase::GetIntData("k", 5), 5);
  // The store accepts writes again below, so this save can only fail while enciphering with the
  // overridden key.
  engine::Settings::Override("cipher_key", "bad");
  store->FailWrites(false);
  EXPECT_FALSE(ArchivingBase::SaveData("k", 1));
  engine::Settings::Reset();
}

TEST_F(ArchivingBaseTest, AbsentKeyStoresItsDefault) {
  // Reading an absent key also writes the default, so the first caller's default sticks: "a" is
  // stored as 5, and the later read with 9 gets 5.
  EXPECT_EQ(ArchivingBase::GetIntData("a", 5), 5);
  EXPECT_EQ(Stored("a"), "5");
  EXPECT_EQ(ArchivingBase::GetIntData("a", 9), 5);  // now read from the store
  EXPECT_EQ(ArchivingBase::GetLongData("b", -7), -7);
  EXPECT_EQ(Stored("b"), "-7");
  EXPECT_EQ(ArchivingBase::GetUshortData("c", 12), 12);
  EXPECT_EQ(Stored("c"), "12");
  EXPECT_FLOAT_EQ(ArchivingBase::GetFloatData("d", 2.5f), 2.5f);
  EXPECT_EQ(Stored("d"), "2.5");
  EXPECT_EQ(ArchivingBase::GetStringData("e", std::string("x")), std::optional<std::string>("x"));
  EXPECT_EQ(Stored("e"), "x");
}

TEST_F(ArchivingBaseTest, StringWithoutDefaultStoresNothing) {
  // With no default there is nothing to write, and the key must stay absent.
  EXPECT_EQ(ArchivingBase::GetStringData("none"), std::nullopt);
  EXPECT_FALSE(store->HasKey("none"));
  StoreText("s", "a,b");
  EXPECT_EQ(ArchivingBase::GetStringData("s"), std::optional<std::string>("a,b"));
}

TEST_F(ArchivingBaseTest, IntegerReadsBackAsLong) {
  ArchivingBase::SaveData("n", int32_t{-123456});
  EXPECT_EQ(ArchivingBase::GetLongData("n", 0), -123456);
  // 5000000000 is above INT32_MAX, 2147483647. The int read must refuse it; cutting it to 32 bits
  // would give 705032704.
  ArchivingBase::SaveData("big", int64_t{5000000000});
  EXPECT_EQ(ArchivingBase::GetLongData("big", 0), 5000000000);
  EXPECT_EQ(ArchivingBase::GetIntData("big", 3), 3);  // out of the 32-bit range
}

TEST_F(ArchivingBaseTest, BadStoredValueGivesTheDefaultAndStaysStored) {
  // Which reads refuse the stored value: int, long, ushort, float.
  struct Case {
    std::string raw;
    bool int_bad, long_bad, ushort_bad, float_bad;
  };
  // The first four rows fail before there is any plain text, so all reads refuse them. The later
  // ones decipher, and the parser of each type decides: "99999999999" is too big for int and
  // ushort but fits long and float, while "-1" fails only for the unsigned type.
  const std::vector<Case> cases = {
      {"not base64!", true, true, true, true},
      {"QUJD", true, true, true, true},                      // not a whole block
      {"Ygx0e22mQZk6ZPgII+DC0Q=", true, true, true, true},   // badly padded Base64
      {DataEncryption::Base64Encode(std::string(16, 'x')), true, true, true, true},  // bad PKCS#7 padding
      {DataEncryption::Encrypt("12abc"), true, true, true, true},
      {DataEncryption::Encrypt(""), true, true, true, true},
      {DataEncryption::Encrypt("1.5"), true, true, true, false},
      {DataEncryption::Encrypt("99999999999"), true, false, true, false},
      {DataEncryption::Encrypt("-1"), false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // One key per reader lets the error count be checked for each type separately.
    for (const char* key : {"i", "l", "u", "f"}) store->SetString(key, c.raw);
    engine::Log::ClearCaptured();
    // Each failed read logs one error line naming its key; a good one logs nothing.
    EXPECT_EQ(ArchivingBase::GetIntData("i", 5) == 5, c.int_bad);
    // The defaults 5, 6, 7 and 8 differ from the readable values in the table, so getting the
    // default back means that the read refused the text.
    EXPECT_EQ(ArchivingBase::GetLongData("l", 6) == 6, c.long_bad);
    EXPECT_EQ(ArchivingBase::GetUshortData("u", 7) == 7, c.ushort_bad);
    EXPECT_EQ(ArchivingBase::GetFloatData("f", 8.0f) == 8.0f, c.float_bad);
    EXPECT_EQ(ErrorLines("i"), c.int_bad ? 1 : 0);
    EXPECT_EQ(ErrorLines("l"), c.long_bad ? 1 : 0);
    EXPECT_EQ(ErrorLines("u"), c.ushort_bad ? 1 : 0);
    EXPECT_EQ(ErrorLines("f"), c.float_bad ? 1 : 0);
    for (const char* key : {"i", "l", "u", "f"}) EXPECT_EQ(store->GetString(key, ""), c.raw);  // not repaired
  }
  store->SetString("s", "%%%");
  EXPECT_EQ(ArchivingBase::GetStringData("s", std::string("d")), std::optional<std::string>("d"));
  EXPECT_EQ(ArchivingBase::GetStringData("s"), std::nullopt);
  // Unlike an absent key, an unreadable one is not overwritten with the default.
  EXPECT_EQ(store->GetString("s", ""), "%%%");
}

TEST_F(ArchivingBaseTest, NumberTextRules) {
  struct Case {
    const char* text;
    int32_t value;  // the default 77 means refused
  };
  // Blanks around the number and a leading plus are accepted; exponents, hex and a lone sign are
  // not. INT32_MAX passes, and one more is refused instead of wrapping.
  for (const Case& c : {Case{" 12 ", 12}, Case{"+3", 3}, Case{"-0", 0}, Case{"2147483647", INT32_MAX},
                        Case{"2147483648", 77}, Case{"1e3", 77}, Case{"0x1", 77}, Case{"--1", 77}, Case{"+", 77}}) {
    StoreText("n", c.text);
    EXPECT_EQ(ArchivingBase::GetIntData("n", 77), c.value) << c.text;
  }
  // One above the ushort maximum; a plain cast would turn it into 0.
  StoreText("u", "65536");
  EXPECT_EQ(ArchivingBase::GetUshortData("u", 1), 1);
  // Beyond the largest float, about 3.4e38, so the default comes back rather than infinity.
  StoreText("f", "1e39");
  EXPECT_FLOAT_EQ(ArchivingBase::GetFloatData("f", 1.0f), 1.0f);
  StoreText("f", " -0.25 ");
  EXPECT_FLOAT_EQ(ArchivingBase::GetFloatData("f", 1.0f), -0.25f);
}
