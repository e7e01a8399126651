#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/MessageQueue.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Component.h"

namespace engine {

class Component;
struct RoutineTask;

// The running game: root nodes, the frame loop with its fixed phase order, game time,
// the routine scheduler and the message queue. One world is current at a time.
//
// A frame (Step): time advances; BeginFrame hooks (input); queued messages; Start of new
// components; Update; routines (waits, next-frame, until); AfterUpdate hooks (tweens);
// LateUpdate; Render hooks; end-of-frame routines; EndOfFrame hooks; deferred destroys.
class World {
 public:
  enum class Phase { BEGIN_FRAME, AFTER_UPDATE, RENDER, END_OF_FRAME };

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  void MakeCurrent();

  // Roots.
  Node* AddRoot(std::unique_ptr<Node> root);
  Node* CreateRoot(std::string name);
  // Moves a root to the end of the list, so that it draws over every other root.
  void RaiseRoot(Node* root);
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  // "Root/child/grandchild" from the roots; the first root with the name wins.
  Node* Find(std::string_view path) const;
  // Any node with this name, breadth of roots then depth.
  Node* FindNodeByName(std::string_view name) const;
  // Every root not marked persistent is destroyed; scene becomes a new root.
  Node* ReplaceScene(std::unique_ptr<Node> scene);

  // One frame of dt real seconds.
  void Step(float dt);
  // Tells every live component that the window gained or lost the focus.
  void NotifyFocus(bool has_focus);
  // Phase hooks for engine systems (input, tweens, renderer). Returns an id for RemoveHook.
  int AddHook(Phase phase, std::function<void(World&)> fn);
  void RemoveHook(int id);

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  MessageQueue& messages() { return messages_; }

  // Routines.
  // by: the component that started it, if any; the routine then also ends with that component.
  RoutineHandle StartRoutine(Node* owner, Routine r, Component* by = nullptr);
  void StopRoutines(Node* owner);
  // Resumes a routine waiting on something outside the scheduler (a tween's completion) at
  // once, inside the caller's frame; one whose owner is gone ends instead.
  void ResumeNow(RoutineTask& task);
  int RunningRoutineCount() const;

  // Engine internals used by Node.
  void ScheduleDestroy(Node* n);
  void ScheduleDestroy(Component* c);
  bool InFrame() const { return in_frame_; }
  // Something changed which components are live or their hierarchy order; the next frame
  // collects them again instead of reusing the last list.
  static void TreeChanged() { tree_version_.fetch_add(1, std::memory_order_relaxed); }
  // Per-type singletons hung on the world (tween manager, input, renderer...).
  template <typename T>
  T& Service() {
    // A transparent lookup: no std::string is built per call (services are looked up per frame).
    const std::string_view key = typeid(T).name();
    auto it = services_.find(key);
    if (it == services_.end()) it = services_.emplace(key, std::make_shared<Holder<T>>(*this)).first;
    return static_cast<Holder<T>*>(it->second.get())->value;
  }
  // The service when there is one; never creates it.
  template <typename T>
  T* FindService() {
    auto it = services_.find(std::string_view(typeid(T).name()));
    return it == services_.end() ? nullptr : &static_cast<Holder<T>*>(it->second.get())->value;
  }

 private:
  friend struct RoutineTask;
  friend class Node;
  friend class WaitAwaiterAccess;
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <typename T>
  struct Holder : HolderBase {
    explicit Holder(World& w) : value(w) {}
    T value;
  };

  void RunHooks(Phase p);
  const std::vector<Component*>& LiveComponents();
  void SweepFinished();
  void ResumeRoutines(bool end_of_frame);
  void FlushDestroyed();
  void DeleteNode(Node* n);

  std::vector<std::unique_ptr<Node>> roots_;
  TimeState time_;
  MessageQueue messages_;
  bool in_frame_ = false;
  struct Hook {
    int id;
    Phase phase;
    std::shared_ptr<std::function<void(World&)>> fn;
  };
  std::vector<Hook> hooks_;
  int next_hook_ = 1;
  std::vector<std::shared_ptr<RoutineTask>> tasks_;
  std::vector<Ref<Node>> destroy_nodes_;
  std::vector<Ref<Component>> destroy_components_;
  std::map<std::string, std::shared_ptr<HolderBase>, std::less<>> services_;
  // Live components in hierarchy order, kept while the tree is unchanged.
  std::vector<Component*> live_;
  uint64_t live_version_ = ~uint64_t{0};
  inline static std::atomic<uint64_t> tree_version_{0};
  std::vector<const Node*> walk_;
  std::vector<std::shared_ptr<std::function<void(World&)>>> hook_run_;
  std::vector<std::shared_ptr<RoutineTask>> task_run_;
};

}  // namespace engine
