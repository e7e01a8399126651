#pragma once

#include <filesystem>
#include <string>

namespace engine {
class World;
}

namespace support {

// What every boot of the real game in a test does first and last.

// The process-wide game state (loading flag, profile, tables) back to a fresh process's.
void ResetGameState();
// The profile past the tutorial (its last step is 8): no hint, card or gate of it shows.
void SkipTutorial();
// Every component type the game's templates name, and the replay module behind the game.
void RegisterAllComponents();
// An empty data dir of its own. Test programs run in parallel and heap addresses repeat
// between them, so it is named by the process and a count.
std::filesystem::path FreshDataDir(const std::string& prefix);
// The game scene loads on a thread in real time while a test counts frames (and the fake
// clock advances with them): let a running load finish before the next frame, so a busy
// machine cannot change what the frames see.
void SettleBackgroundLoad(engine::World& world);

}  // namespace support
