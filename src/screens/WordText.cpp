/*
 * Writes the word with the layout's id into its node's text and remembers the language it used.
 */
#include "screens/WordText.h"

#include <nlohmann/json.hpp>

#include "engine/ui/Text.h"

void WordText::Load(const nlohmann::json& fields, engine::TemplateContext&) {
  word = fields.value("word", 0);
}

void WordText::Write() {
  shown_in_ = GameLanguage::current;
  if (auto* t = node()->GetComponent<engine::Text>()) t->text = GameLanguage::GetWords(word);
}
