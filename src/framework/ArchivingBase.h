#pragma once

#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Pebblekit {

// Named values in the preference store, each value enciphered (never the key). A read of an
// absent key stores the default it returns; nothing here throws to its caller.
class ArchivingBase {
 public:
  // Stores the value text of data; false (and an error line) when that fails.
  static bool SaveData(const std::string& key, const std::string& data);
  static bool SaveData(const std::string& key, const char* data) { return SaveData(key, std::string(data)); }
  template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
  static bool SaveData(const std::string& key, T data) {
    return SaveData(key, ValueText(data));
  }
  // The same for a value that is not progress (see PrefStore::SetStringRelaxed): committed at
  // once, not waited onto the disk, so it never holds a frame up for a disk's sync.
  static bool SaveDataRelaxed(const std::string& key, const std::string& data);

  // None when the key is absent and no default is given (then nothing is stored).
  static std::optional<std::string> GetStringData(const std::string& key,
                                                  const std::optional<std::string>& default_value = std::nullopt);
  static int64_t GetLongData(const std::string& key, int64_t default_value = 0);
  static int32_t GetIntData(const std::string& key, int32_t default_value = 0);
  static uint16_t GetUshortData(const std::string& key, uint16_t default_value = 0);
  static float GetFloatData(const std::string& key, float default_value = 0.0f);

  // The text a value is stored as: decimal integers; floats as the shortest text that reads back
  // as the same single-precision value.
  static std::string ValueText(float value);
  static std::string ValueText(double value) { return ValueText(static_cast<float>(value)); }
  static std::string ValueText(bool value) { return value ? "1" : "0"; }
  template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
  static std::string ValueText(I value) {
    return std::to_string(value);
  }

 protected:
  ArchivingBase() = default;

 private:
  // The deciphered text of a present key; throws on an undecipherable value.
  static std::string ReadText(const std::string& key);
  // A failed read is logged at error level with its key.
  static void ReadFailed(const std::string& key, const std::exception& e);
};

}  // namespace Pebblekit
