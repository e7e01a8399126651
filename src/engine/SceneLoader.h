#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace engine {

class Node;
class World;

// One scene being loaded. A background thread reads and parses the scene template, every
// template it references and the sprites they name; it never touches a node, a component or
// the world. The world's END_OF_FRAME hook then instantiates the scene on the main thread and
// replaces the current one, once the load is ready and allowSceneActivation is true.
class SceneLoader {
 public:
  // Starts loading "scenes/game" into world (the current one when null).
  static std::shared_ptr<SceneLoader> LoadSceneAsync(std::string path, World* world = nullptr);

  ~SceneLoader();
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;

  // False holds the ready scene back (progress stays at 0.9) until set true again.
  std::atomic<bool> allowSceneActivation{true};

  // 0 .. 0.9 while loading, exactly 0.9 when ready (held or about to activate), 1 once active.
  float progress() const;
  // The scene is active, or the load failed.
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  // The reason of a failure: file and JSON location.
  const std::string& error() const { return error_; }
  // The new scene's root once active.
  Node* scene() const { return scene_; }
  const std::string& path() const { return path_; }

  // Blocks until the background part has finished or the timeout passed; true when finished.
  bool WaitForBackground(std::chrono::milliseconds timeout) const;

 private:
  struct Shared;
  SceneLoader(std::string path, World* world);
  void Poll(World& world);
  void Finish(World& world);

  std::string path_;
  World* world_ = nullptr;
  int hook_ = 0;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  std::atomic<bool> done_{false};
  bool failed_ = false;
  std::string error_;
  Node* scene_ = nullptr;
};

}  // namespace engine
