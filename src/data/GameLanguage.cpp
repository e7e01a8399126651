#include "data/GameLanguage.h"

#include "data/LoadConfigData.h"

void GameLanguage::SetLanguage(Language language) {
  words.Clear();
  if (language != ch && language != en) return;
  for (const auto& row : LoadConfigData::_Config_WordsManager.GetList()) {
    words.Add(row->id, language == ch ? row->zh : row->en);
  }
}

std::string GameLanguage::GetWords(int32_t key) {
  const std::string* text = words.TryGet(key);
  return text ? *text : std::string("????");
}
