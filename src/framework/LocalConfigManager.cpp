/*
 * Reads an XML table and hands each matching child of its root to a row sink, which fills the
 * fields through the Convert overloads. Those fetch the attribute and pass its text to a strict
 * number parser, or copy it for a string field. Errors travel back as a false result plus a
 * message, and Walk logs them and counts the dropped row. One bad row therefore costs only itself,
 * while a missing or malformed document gives no rows at all.
 */
#include "framework/LocalConfigManager.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>

#include "engine/CharConv.h"
#include "engine/Log.h"

namespace Pebblekit {
namespace {

std::string_view Trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\v\f";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// from_chars takes no "+"; a lone sign or a doubled one is refused.
std::string_view StripPlus(std::string_view s) {
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    // "!" cannot start a number, so the parser that gets it fails. Without this test "+-5" would
    // lose its plus and be read as -5.
    if (s.empty() || s[0] == '-' || s[0] == '+') return "!";
  }
  return s;
}

template <typename I>
bool ParseInteger(std::string_view text, I& out) {
  std::string_view s = StripPlus(Trim(text));
  if (s.empty()) return false;
  I value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  // The target is written only after the whole text has parsed, so a failed parse leaves the
  // caller's value alone.
  out = value;
  return true;
}

const pugi::xml_attribute Attribute(const pugi::xml_node& element, const char* name, std::string& error) {
  pugi::xml_attribute a = element.attribute(name);
  if (!a) error = std::string("attribute \"") + name + "\" is missing";
  return a;
}

// A missing attribute and an unreadable one both give false, but with different messages; the
// second quotes the text found and the expected kind.
template <typename N>
bool ConvertNumber(const pugi::xml_node& element, const char* name, N& out, std::string& error,
                   bool (*parse)(std::string_view, N&), const char* kind) {
  const pugi::xml_attribute a = Attribute(element, name, error);
  if (!a) return false;
  if (parse(a.value(), out)) return true;
  error = std::string("attribute \"") + name + "\" = \"" + a.value() + "\" is not " + kind;
  return false;
}

}  // namespace

// The demangled name is cut after its last separator, so "Pebblekit::CameraSizes" gives
// "CameraSizes". Load uses the result both as the asset name and as the element name of the rows.
std::string LocalConfigManager::SimpleName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  const size_t colons = full.rfind("::");
  const size_t dot = full.rfind('.');
  size_t start = 0;
  if (colons != std::string::npos) start = colons + 2;
  // The dot counts only when it comes after the last "::".
  if (dot != std::string::npos && dot + 1 > start) start = dot + 1;
  return full.substr(start);
}

bool LocalConfigManager::ParseInt32(std::string_view text, int32_t& out) { return ParseInteger(text, out); }
bool LocalConfigManager::ParseInt64(std::string_view text, int64_t& out) { return ParseInteger(text, out); }

bool LocalConfigManager::ParseFloat(std::string_view text, float& out) {
  std::string_view s = StripPlus(Trim(text));
  if (s.empty()) return false;
  float value = 0;
  const auto [end, ec] = engine::FromChars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = value;
  return true;
}

void LocalConfigManager::Walk(const std::string& name, const std::string* text, LoadReport* report, RowSink& sink) {
  pugi::xml_document doc;
  std::string failure;
  if (text == nullptr) {
    failure = "no such text asset";
  } else {
    const pugi::xml_parse_result result = doc.load_buffer(text->data(), text->size());
    if (!result) {
      failure = std::string(result.description()) + " at offset " + std::to_string(result.offset);
      doc.reset();  // a half-read document gives no rows
    }
  }
  if (!failure.empty()) {
    engine::Log::Error("--------------->获取" + name + "配置文件错误<---------------");
    if (report) {
      report->file_ok = false;
      report->file_error = failure;
    }
  }

  // After a failure the document is empty, so this loop runs zero times and needs no early return
  // above it.
  for (const pugi::xml_node& child : doc.document_element().children()) {
    // Comments, text and elements with another name are passed over without being counted as
    // dropped.
    if (child.type() != pugi::node_element || name != child.name()) continue;
    std::string error;
    if (sink(child, error)) continue;
    engine::Log::Error("--------------->读取" + name + "文件错误<---------------");
    engine::Log::Error(error);
    if (report) ++report->dropped_rows;
  }
}

bool LocalConfigManager::Convert(const pugi::xml_node& element, const char* attribute, int32_t& out,
                                 std::string& error) {
  return ConvertNumber(element, attribute, out, error, &ParseInt32, "a 32-bit integer");
}

bool LocalConfigManager::Convert(const pugi::xml_node& element, const char* attribute, int64_t& out,
                                 std::string& error) {
  return ConvertNumber(element, attribute, out, error, &ParseInt64, "a 64-bit integer");
}

bool LocalConfigManager::Convert(const pugi::xml_node& element, const char* attribute, float& out,
                                 std::string& error) {
  return ConvertNumber(element, attribute, out, error, &ParseFloat, "a decimal number");
}

bool LocalConfigManager::Convert(const pugi::xml_node& element, const char* attribute, std::string& out,
                                 std::string& error) {
  const pugi::xml_attribute a = Attribute(element, attribute, error);
  if (!a) return false;
  out = a.value();
  return true;
}

}  // namespace Pebblekit
