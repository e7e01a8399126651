/*
 * Loads a scene in two halves that meet in Shared. The background job parses the scene template,
 * walks its references breadth first, fetches the sprites and then sets finished under the mutex.
 * Poll, run by the world's END_OF_FRAME hook, waits for that flag, builds the nodes, swaps the
 * scene in and calls SceneLoader::Finish. The job never sees the loader itself, and the hook keeps
 * the loader alive until Finish removes it.
 */
#include "engine/SceneLoader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "engine/Log.h"
#include "engine/Threads.h"
#include "engine/Node.h"
#include "engine/render/RenderSystem.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "engine/World.h"

namespace engine {

// What the background thread hands over. Everything here is data: templates are immutable
// and the sprite registry has its own lock.
struct SceneLoader::Shared {
  // The two atomics are used without the mutex; finished, error, scene, held and sprites are
  // guarded by it.
  std::atomic<float> progress{0};
  std::atomic<bool> cancel{false};
  mutable std::mutex mutex;
  mutable std::condition_variable finished_cv;
  bool finished = false;
  std::string error;
  std::shared_ptr<const Template> scene;
  // Keeps every referenced template (and so the cache entries) alive until activation.
  std::vector<std::shared_ptr<const Template>> held;
  // Referenced here until SceneLoader::Finish drops them together with the held templates.
  std::vector<std::shared_ptr<Sprite>> sprites;

  // An empty err means success. The lock is released before notifying so that a woken waiter does
  // not run straight into it.
  void Finish(std::string err) {
    {
      std::lock_guard lock(mutex);
      error = std::move(err);
      finished = true;
    }
    finished_cv.notify_all();
  }
};

namespace {

// Progress reached at the end of each stage: parsing up to 0.3, referenced templates up to 0.7,
// sprites up to 0.9.
constexpr float kParsed = 0.3f;
constexpr float kTemplatesLoaded = 0.7f;
constexpr float kReady = 0.9f;

bool SpriteFileExists(const std::string& path) {
  return Resources::FindFile(path + ".svg") || Resources::FindFile(path + ".png") ||
         ((path.ends_with(".svg") || path.ends_with(".png")) && Resources::FindFile(path));
}

}  // namespace

SceneLoader::SceneLoader(std::string path, World* world)
    : path_(std::move(path)), world_(world), shared_(std::make_shared<Shared>()) {}

// The job checks cancel before each queued template and each sprite, so the join waits for little
// more than the item in hand. Without the join, destroying a running std::thread would terminate
// the program.
SceneLoader::~SceneLoader() {
  shared_->cancel = true;
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<SceneLoader> SceneLoader::LoadSceneAsync(std::string path, World* world) {
  if (world == nullptr) world = World::Current();
  std::shared_ptr<SceneLoader> op(new SceneLoader(std::move(path), world));
  // With no world there is neither thread nor hook: the caller gets an operation that is already
  // done and failed.
  if (world == nullptr) {
    op->done_ = true;
    op->failed_ = true;
    op->error_ = "scene " + op->path_ + ": no world to load into";
    Log::Error(std::string_view(op->error_));
    return op;
  }
  std::shared_ptr<Shared> shared = op->shared_;
  // Captures Shared and a copy of the path, not op: if the job held the last reference to the
  // loader, the destructor would run on the worker and join its own thread.
  auto load = [shared, path = op->path_] {
    std::string err;
    auto scene = Resources::TryLoadTemplate(path, &err);
    if (!scene) return shared->Finish("scene " + path + ": " + err);
    shared->progress = kParsed;

    // Every template the scene references, transitively; each once.
    std::vector<std::shared_ptr<const Template>> all{scene};
    // Starting with the scene's own path ends reference cycles that lead back to it.
    std::set<std::string> seen{path};
    std::deque<std::string> queue;
    for (auto& r : scene->TemplateReferences()) queue.push_back(r);
    size_t loaded = 0;
    while (!queue.empty()) {
      if (shared->cancel) return shared->Finish("scene " + path + ": cancelled");
      const std::string ref = queue.front();
      queue.pop_front();
      if (!seen.insert(ref).second) continue;
      auto t = Resources::TryLoadTemplate(ref, &err);
      if (!t) return shared->Finish("scene " + path + ": " + err);
      all.push_back(t);
      for (auto& r : t->TemplateReferences()) queue.push_back(r);
      ++loaded;
      // The queue can grow, so progress may step back. With 1 loaded and 1 queued the share is 1/2
      // and progress 0.5; if the next template adds 4 references, it is 2/6 and progress about
      // 0.43.
      const float share = static_cast<float>(loaded) / static_cast<float>(loaded + queue.size());
      shared->progress = kParsed + (kTemplatesLoaded - kParsed) * share;
    }
    shared->progress = kTemplatesLoaded;

    std::set<std::string> sprite_paths;
    for (const auto& t : all)
      for (auto& s : t->SpritePaths()) sprite_paths.insert(s);
    std::vector<std::shared_ptr<Sprite>> sprites;
    size_t done = 0;
    for (const auto& s : sprite_paths) {
      if (shared->cancel) return shared->Finish("scene " + path + ": cancelled");
      // A missing sprite is reported (once, on the main thread) when the scene is built.
      if (SpriteFileExists(s))
        if (auto sp = Sprites::Get(s)) sprites.push_back(std::move(sp));
      ++done;
      shared->progress = kTemplatesLoaded + (kReady - kTemplatesLoaded) * done / sprite_paths.size();
    }
    {
      std::lock_guard lock(shared->mutex);
      shared->scene = scene;
      shared->held = std::move(all);
      shared->sprites = std::move(sprites);
    }
    shared->progress = kReady;
    shared->Finish("");
  };
  // Where no thread can start the scene loads now, and the first poll finds it ready.
  if constexpr (kThreads)
    op->worker_ = std::thread(std::move(load));
  else
    load();
  // The captured op keeps the load going even if the caller drops its pointer.
  op->hook_ = world->AddHook(World::Phase::END_OF_FRAME, [op](World& w) { op->Poll(w); });
  return op;
}

// A failed load stays at the value the job last stored and never shows 1.
float SceneLoader::progress() const {
  if (done_ && !failed_) return 1.f;
  return shared_->progress.load();
}

// Covers the job only: the scene becomes active in a later Poll, so isDone() can still be false
// after this returns true.
bool SceneLoader::WaitForBackground(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(shared_->mutex);
  return shared_->finished_cv.wait_for(lock, timeout, [this] { return shared_->finished; });
}

void SceneLoader::Poll(World& world) {
  if (done_) return;
  std::shared_ptr<const Template> scene;
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->finished) return;
    if (!shared_->error.empty()) {
      failed_ = true;
      error_ = shared_->error;
    }
    scene = shared_->scene;
  }
  // Only a successful load can be held back; a failure is reported at once, whatever
  // allowSceneActivation says.
  if (!failed_ && !allowSceneActivation) return;
  if (!failed_) {
    std::string err;
    // Runs outside the lock, on the immutable template copied out above.
    auto root = scene->Build(&err);
    if (root) {
      scene_ = world.ReplaceScene(std::move(root));
      if (RenderSystem* rs = world.FindService<RenderSystem>(); rs && scene_) rs->Prewarm(*scene_);
    } else {
      failed_ = true;
      error_ = "scene " + path_ + ": " + err;
    }
  }
  if (failed_) Log::Error(std::string_view(error_));
  Finish(world);
}

void SceneLoader::Finish(World& world) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->held.clear();
    shared_->sprites.clear();
  }
  // Set after scene_, failed_ and error_, so a thread that sees isDone() true also sees their
  // final values.
  done_ = true;
  // This hook holds the last reference more often than not; RunHooks keeps its copy alive
  // until the call returns.
  world.RemoveHook(hook_);
}

}  // namespace engine
