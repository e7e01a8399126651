/*
 * Turns values into text, enciphers the text and keeps it under a plain key in the current
 * preference store, then reverses those steps on reading. Both text saves end in Store, which
 * turns a standard exception into a log line and a false result. Each typed getter asks HasKey
 * first: a present key is deciphered and parsed, while an absent one has its default saved and
 * returned. A read that throws is logged and answered with the default.
 */
#include "framework/ArchivingBase.h"

#include <limits>
#include <stdexcept>

#include "engine/CharConv.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "framework/DataEncryption.h"

namespace Pebblekit {
namespace {

std::string_view Trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\v\f";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// A number of the type: optional blanks around, an optional sign, nothing else.
template <typename N>
N Parse(const std::string& text, const char* kind) {
  std::string_view s = Trim(text);
  // One leading plus is dropped here and the test below refuses a second one, so "+5" gives 5 and
  // "++5" is an error.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  N value{};
  const bool has_digit = !s.empty() && s[0] != '+';
  if (has_digit) {
    const auto [end, ec] = engine::FromChars(s.data(), s.data() + s.size(), value);
    // The end check refuses trailing text: "12abc" is an error, not 12.
    if (ec == std::errc() && end == s.data() + s.size()) return value;
    if (ec == std::errc::result_out_of_range) {
      throw std::out_of_range("Value was either too large or too small for " + std::string(kind) + ".");
    }
  }
  throw std::invalid_argument("Input string \"" + text + "\" was not in a correct format for " + kind + ".");
}

}  // namespace

std::string ArchivingBase::ValueText(float value) {
  char buf[32];
  const auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

namespace {

bool Store(const std::string& key, const std::string& data, bool relaxed) {
  try {
    engine::PrefStore& store = engine::PrefStore::Current();
    const std::string text = DataEncryption::Encrypt(data);
    // A refusal that comes back as false is raised as an exception, so both kinds of failure share
    // the log line and the false result below.
    if (!(relaxed ? store.SetStringRelaxed(key, text) : store.SetString(key, text))) {
      throw std::runtime_error("the preference store refused to write \"" + key + "\"");
    }
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("cannot save {}: {}", key, e.what());
    return false;
  }
}

}  // namespace

bool ArchivingBase::SaveData(const std::string& key, const std::string& data) { return Store(key, data, false); }

bool ArchivingBase::SaveDataRelaxed(const std::string& key, const std::string& data) { return Store(key, data, true); }

void ArchivingBase::ReadFailed(const std::string& key, const std::exception& e) {
  engine::Log::Error("cannot read {} (its default applies): {}", key, e.what());
}

std::string ArchivingBase::ReadText(const std::string& key) {
  return DataEncryption::Decipher(engine::PrefStore::Current().GetString(key, ""));
}

std::optional<std::string> ArchivingBase::GetStringData(const std::string& key,
                                                        const std::optional<std::string>& default_value) {
  try {
    if (engine::PrefStore::Current().HasKey(key)) return ReadText(key);
    if (default_value) SaveData(key, *default_value);
    return default_value;
  } catch (const std::exception& e) {
    ReadFailed(key, e);
    return default_value;
  }
}

// A present value that cannot be deciphered or parsed stays in the store as it is: the exception
// skips SaveData, so the default is returned but not written over it. The other numeric getters
// work the same way.
int64_t ArchivingBase::GetLongData(const std::string& key, int64_t default_value) {
  try {
    if (engine::PrefStore::Current().HasKey(key)) return Parse<int64_t>(ReadText(key), "an Int64");
    // The result is ignored because Store has already logged a failure, and the caller gets the
    // default either way.
    SaveData(key, default_value);
  } catch (const std::exception& e) {
    ReadFailed(key, e);
  }
  return default_value;
}

int32_t ArchivingBase::GetIntData(const std::string& key, int32_t default_value) {
  try {
    if (engine::PrefStore::Current().HasKey(key)) return Parse<int32_t>(ReadText(key), "an Int32");
    SaveData(key, default_value);
  } catch (const std::exception& e) {
    ReadFailed(key, e);
  }
  return default_value;
}

uint16_t ArchivingBase::GetUshortData(const std::string& key, uint16_t default_value) {
  try {
    // Parsing straight into a uint16_t leaves the range check to FromChars; no wider number is cut
    // down here.
    if (engine::PrefStore::Current().HasKey(key)) return Parse<uint16_t>(ReadText(key), "a UInt16");
    SaveData(key, default_value);
  } catch (const std::exception& e) {
    ReadFailed(key, e);
  }
  return default_value;
}

float ArchivingBase::GetFloatData(const std::string& key, float default_value) {
  try {
    if (engine::PrefStore::Current().HasKey(key)) return Parse<float>(ReadText(key), "a Single");
    SaveData(key, default_value);
  } catch (const std::exception& e) {
    ReadFailed(key, e);
  }
  return default_value;
}

}  // namespace Pebblekit
