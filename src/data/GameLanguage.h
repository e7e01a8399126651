#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Map.h"

// The word map: texts of the word table by id, in the chosen language.
class GameLanguage {
 public:
  enum Language { ch = 0, en = 1 };

  static inline Pebblekit::Map<int32_t, std::string> words;
  // The language the map was last built in.
  static inline Language current = en;

  // Rebuilds the map from the word table's column of that language (and our own words'
  // beside it); another value leaves it empty.
  static void SetLanguage(Language language);
  // The text of a word id, "????" when there is none.
  static std::string GetWords(int32_t key);
  // The text of a word id with "{0}", "{1}"... replaced by the arguments in that order
  // (a placeholder without an argument stays as it is).
  static std::string Format(int32_t key, const std::vector<std::string>& args);
  // A text that is a word of the table in either language, in the current language; a text that
  // starts with a word followed by a blank or a line break, with that word translated; any other
  // text as it is.
  static std::string Translate(const std::string& text);
  // Rebuilds the map in language and re-reads every text of the current world that is a word
  // (later templates are translated as they load).
  static void ChangeLanguage(Language language);
};
