#pragma once

#include <cstdint>

#include "data/GameLanguage.h"
#include "engine/Component.h"

// A label whose words come from the word table by id (layout field "word"), in the language of
// the moment: the marks drawn over art ("NEW") read in the player's language.
class WordText : public engine::Component {
 public:
  int32_t word = 0;

  void Start() override { Write(); }
  // A change of language in the options rewrites it.
  void LateUpdate() override {
    if (shown_in_ != GameLanguage::current) Write();
  }
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

 private:
  void Write();

  GameLanguage::Language shown_in_ = GameLanguage::en;
};
