#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/LocalConfigManager.h"
#include "framework/Map.h"

// The rows of one table twice: in file order and keyed by id. Loaded once per process.
template <typename T>
class ConfigTableManager {
 public:
  using Row = std::shared_ptr<const T>;

  // Rows from "Config/<row class>"; a second row with an id already loaded fails with the file and the id.
  void LoadData() { Take(Pebblekit::LocalConfigManager::Load<T>(&report)); }
  // The same from the table's text (none: the file is missing); the fuzzers feed it.
  void LoadFromText(const std::string* text) {
    Take(Pebblekit::LocalConfigManager::Parse<T>(Pebblekit::LocalConfigManager::SimpleName(typeid(T)), text, &report));
  }

  bool JudgeHasData(int32_t id) const { return dict.ContainsKey(id); }

  // The row with that id, nullptr when absent.
  const T* GetData(int32_t id) const {
    const Row* row = dict.TryGet(id);
    return row ? row->get() : nullptr;
  }

  const std::vector<Row>& GetList() const { return list; }
  const Pebblekit::Map<int32_t, Row>& GetDict() const { return dict; }

  // How the last LoadData went: whether the file was read, how many rows were dropped.
  const Pebblekit::LocalConfigManager::LoadReport& LastReport() const { return report; }
  static std::string FileName() { return "Config/" + Pebblekit::LocalConfigManager::SimpleName(typeid(T)); }

 private:
  void Take(std::vector<T> rows) {
    list.clear();
    dict.Clear();
    list.reserve(rows.size());
    for (T& row : rows) list.push_back(std::make_shared<const T>(std::move(row)));
    for (const Row& row : list) {
      try {
        dict.Add(row->id, row);
      } catch (const std::invalid_argument& e) {
        throw std::runtime_error(FileName() + ": duplicate id " + std::to_string(row->id) + ": " + e.what());
      }
    }
  }

  Pebblekit::Map<int32_t, Row> dict;
  std::vector<Row> list;
  Pebblekit::LocalConfigManager::LoadReport report;
};
