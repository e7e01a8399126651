/*
 * Serves the game's texts from two maps: word id to text in the chosen language, and text in
 * either language back to its id. SetLanguage fills both from the two word tables, so those must
 * be loaded first. Translate goes from text to id to current text, while GetWords and Format start
 * from an id. ChangeLanguage rebuilds the maps before it has the current world re-read its texts.
 */
#include "data/GameLanguage.h"

#include <unordered_map>

#include "data/LoadConfigData.h"
#include "engine/World.h"
#include "engine/ui/Text.h"

namespace {

// Text of either column to word id; the first row wins where two share a text.
std::unordered_map<std::string, int32_t>& WordIds() {
  static std::unordered_map<std::string, int32_t> ids;
  return ids;
}

}  // namespace

void GameLanguage::SetLanguage(Language language) {
  words.Clear();
  WordIds().clear();
  if (language != ch && language != en) return;
  current = language;
  auto take = [language](const auto& rows) {
    for (const auto& row : rows) {
      words.Add(row->id, language == ch ? row->zh : row->en);
      // Both columns are indexed whatever the language, so a label already shown in one language
      // can still be found when switching to the other. Empty texts are left out, or an empty
      // label would turn into a word.
      if (!row->en.empty()) WordIds().emplace(row->en, row->id);
      if (!row->zh.empty()) WordIds().emplace(row->zh, row->id);
    }
  };
  take(LoadConfigData::_Config_WordsManager.GetList());
  take(LoadConfigData::_Config_ExtraWordsManager.GetList());
}

std::string GameLanguage::Translate(const std::string& text) {
  auto in_current = [](const std::string& s) -> const std::string* {
    const auto it = WordIds().find(s);
    return it == WordIds().end() ? nullptr : words.TryGet(it->second);
  };
  if (const std::string* word = in_current(text)) return *word;
  // Labels made of a word and a number ("BEST 12m", "Depth\n40m"): the word part, longest first.
  for (size_t cut = text.find_last_of(" \n"); cut != std::string::npos && cut > 0;
       cut = text.find_last_of(" \n", cut - 1)) {
    // The separator stays with the tail: "BEST 12m" cuts at 4, looks up "BEST" and puts " 12m"
    // back behind the translation.
    if (const std::string* word = in_current(text.substr(0, cut))) return *word + text.substr(cut);
  }
  return text;
}

void GameLanguage::ChangeLanguage(Language language) {
  SetLanguage(language);
  if (engine::World* world = engine::World::Current()) engine::Text::Relocalise(*world);
}

std::string GameLanguage::GetWords(int32_t key) {
  const std::string* text = words.TryGet(key);
  return text ? *text : std::string("????");
}

std::string GameLanguage::Format(int32_t key, const std::vector<std::string>& args) {
  std::string text = GetWords(key);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
    // One or two characters may stand between the braces, so "{}" and "{123}" stay plain text and
    // the number is always small enough for stoul.
    if (close != std::string::npos && close > i + 1 && close - i <= 3) {
      const std::string digits = text.substr(i + 1, close - i - 1);
      if (digits.find_first_not_of("0123456789") == std::string::npos) {
        const size_t n = std::stoul(digits);
        if (n < args.size()) {
          out += args[n];
          // The loop's own step then passes the closing brace. Inserted arguments are not scanned
          // again, so braces inside them stay as they are.
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}
