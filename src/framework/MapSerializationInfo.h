#pragma once

#include <any>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Pebblekit {

// The saved state of a map: a small record of named values, kept in the order written.
class MapSerializationInfo {
 public:
  void AddValue(std::string name, std::any value) {
    for (const auto& entry : entries_) {
      if (entry.first == name) throw std::invalid_argument("Cannot add the same member twice: " + name);
    }
    entries_.emplace_back(std::move(name), std::move(value));
  }

  bool Has(const std::string& name) const { return Find(name) != nullptr; }

  // The value written under name; std::bad_any_cast when it holds another type.
  template <typename T>
  T GetValue(const std::string& name) const {
    const std::any* v = Find(name);
    if (!v) throw std::out_of_range("Member '" + name + "' was not found.");
    return std::any_cast<T>(*v);
  }

  const std::vector<std::pair<std::string, std::any>>& Entries() const { return entries_; }
  int MemberCount() const { return static_cast<int>(entries_.size()); }

 private:
  const std::any* Find(const std::string& name) const {
    for (const auto& entry : entries_) {
      if (entry.first == name) return &entry.second;
    }
    return nullptr;
  }

  std::vector<std::pair<std::string, std::any>> entries_;
};

}  // namespace Pebblekit
