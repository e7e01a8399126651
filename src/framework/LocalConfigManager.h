#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/Resources.h"

namespace pugi {
class xml_node;
}

namespace Pebblekit {

// Turns the XML table "Config/<row class name>" into rows. A row class declares its fields
// (name and member) in `static const std::vector<LocalConfigManager::Field<T>>& Fields()`;
// every child of the root named like the class becomes one row.
class LocalConfigManager {
 public:
  template <typename T>
  struct Field {
    const char* name;
    std::variant<int32_t T::*, float T::*, std::string T::*, int64_t T::*> member;
  };

  // What went wrong while loading one table; the loader itself never throws.
  struct LoadReport {
    bool file_ok = true;
    std::string file_error;
    int dropped_rows = 0;
  };

  template <typename T>
  static std::vector<T> Load(LoadReport* report = nullptr) {
    const std::string name = SimpleName(typeid(T));
    const auto text = engine::Resources::LoadText("Config/" + name);
    return Parse<T>(name, text ? &*text : nullptr, report);
  }

  // The rows of a table given as text (none: the asset is missing).
  template <typename T>
  static std::vector<T> Parse(const std::string& name, const std::string* text, LoadReport* report = nullptr) {
    std::vector<T> rows;
    ForEachRow(name, text, report, [&rows](const pugi::xml_node& element, std::string& error) {
      T row{};
      for (const Field<T>& field : T::Fields()) {
        if (!std::visit([&](auto member) { return Convert(element, field.name, row.*member, error); },
                        field.member)) {
          return false;
        }
      }
      rows.push_back(std::move(row));
      return true;
    });
    return rows;
  }

  // The text after the last "::" (or ".") of a type's full name.
  static std::string SimpleName(const std::type_info& type);

  // Number parsing of the file format: optional blanks around, an optional sign.
  static bool ParseInt32(std::string_view text, int32_t& out);
  static bool ParseInt64(std::string_view text, int64_t& out);
  static bool ParseFloat(std::string_view text, float& out);

 private:
  class RowSink {
   public:
    virtual ~RowSink() = default;
    virtual bool operator()(const pugi::xml_node& element, std::string& error) = 0;
  };
  template <typename F>
  class RowSinkOf final : public RowSink {
   public:
    explicit RowSinkOf(F& f) : f_(f) {}
    bool operator()(const pugi::xml_node& element, std::string& error) override { return f_(element, error); }

   private:
    F& f_;
  };

  template <typename F>
  static void ForEachRow(const std::string& name, const std::string* text, LoadReport* report, F&& f) {
    RowSinkOf<std::remove_reference_t<F>> sink(f);
    Walk(name, text, report, sink);
  }

  static void Walk(const std::string& name, const std::string* text, LoadReport* report, RowSink& sink);
  static bool Convert(const pugi::xml_node& element, const char* attribute, int32_t& out, std::string& error);
  static bool Convert(const pugi::xml_node& element, const char* attribute, int64_t& out, std::string& error);
  static bool Convert(const pugi::xml_node& element, const char* attribute, float& out, std::string& error);
  static bool Convert(const pugi::xml_node& element, const char* attribute, std::string& out, std::string& error);
};

}  // namespace Pebblekit
