#pragma once

#include <string>
#include <vector>

// The templates the game cannot run without (its scenes, every panel layout, the robots, the
// prefabs its code names) and every template in their folders, parsed before the first scene:
// one missing or broken stops start-up with the file named instead of a game stuck on the
// loading or title screen.
class StartFiles {
 public:
  static const std::vector<std::string>& Required();
  // Throws engine::TemplateError naming the first file that is missing or broken.
  static void Check();
};
