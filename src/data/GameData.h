#pragma once

// The game's one-time data start-up: tables and words, the profile, the options and lifetime
// figures, the lists of items each ground band buries, and the item templates with their icons.
// Its one caller is the gate's LoadingScene::InitGame, which the game controller and the
// shells' start-up reach it through.
class GameData {
 public:
  // Runs every step once; a second call fills the tables again.
  static void Init();

 private:
  static void LoadItemTemplates();
};
