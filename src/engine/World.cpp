/*
 * Runs the node tree, its components and its routines one frame at a time, with Step calling the
 * other private passes in a fixed order. Code called from a pass may change what is being walked,
 * so the passes work on snapshots or cached lists and check the flags of each entry again before
 * calling it. Destruction asked for through ScheduleDestroy is only queued; FlushDestroyed carries
 * it out at the end of Step, or ReplaceScene does so outside a frame. Routines live in tasks_
 * until they are finished or marked stopped, and SweepFinished then drops them.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/RoutineTask.h"

namespace engine {
namespace {
World* g_current = nullptr;
// Summed frame times can land a hair under the target: with resume_at 0.5 and a clock at
// 0.4999995, the wait counts as over instead of lasting one more frame.
constexpr double kTimeEpsilon = 1e-6;

// Called after each resume. The exception is kept in the promise of the root coroutine, and
// rethrowing it here is how its message is reached; nothing travels on to the caller.
void ReportFailure(const RoutineTask& t) {
  if (!t.root || !t.root.done() || !t.root.promise().error) return;
  const std::string owner = t.owner ? t.owner->Path() : std::string("no node");
  try {
    std::rethrow_exception(t.root.promise().error);
  } catch (const std::exception& e) {
    Log::Error("routine of {} failed: {}", owner, e.what());
  } catch (...) {
    Log::Error("routine of {} failed with a non-standard exception", owner);
  }
}
}  // namespace

World::World() {
  if (g_current == nullptr) g_current = this;
}

// Nodes go before services_, so an OnDisable or OnDestroy can still use a service, and services go
// while the rest of the world they refer to still exists. The loop ends because DeleteNode takes
// the node out of roots_.
World::~World() {
  for (auto& t : tasks_) t->stopped = true;
  tasks_.clear();
  while (!roots_.empty()) DeleteNode(roots_.back().get());
  services_.clear();
  if (g_current == this) g_current = nullptr;
}

World* World::Current() { return g_current; }
void World::MakeCurrent() { g_current = this; }

// With roots A, B, C, D, raising B gives A, C, D, B: the others keep their order. An unknown root,
// or one already last, changes nothing.
void World::RaiseRoot(Node* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [root](const auto& r) { return r.get() == root; });
  if (it == roots_.end() || it + 1 == roots_.end()) return;
  std::rotate(it, it + 1, roots_.end());
  TreeChanged();
}

// The root is in roots_ before it gets its world and is activated, so whatever those two calls run
// can already find it there.
Node* World::AddRoot(std::unique_ptr<Node> root) {
  Node* raw = root.get();
  raw->parent_ = nullptr;
  roots_.push_back(std::move(root));
  TreeChanged();
  raw->SetWorldRecursive(this);
  raw->UpdateActiveInHierarchy(true, true);
  return raw;
}

Node* World::CreateRoot(std::string name) { return AddRoot(std::make_unique<Node>(std::move(name))); }

// For "UI/Panel" the head is "UI" and the rest "Panel". If that root has no such child, the search
// goes on to the next root called "UI".
Node* World::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name() != head) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Node* n = r->Find(path.substr(slash + 1))) return n;
  }
  return nullptr;
}

// Two passes, so a root with this name wins even over a deeper node in an earlier root.
Node* World::FindNodeByName(std::string_view name) const {
  for (const auto& r : roots_)
    if (r->name() == name) return r.get();
  for (const auto& r : roots_)
    if (Node* n = r->FindDeep(name)) return n;
  return nullptr;
}

// Inside a frame the old roots may still be listed ahead of the new scene until Step flushes them;
// outside one they are flushed before the scene is added.
Node* World::ReplaceScene(std::unique_ptr<Node> scene) {
  for (const auto& r : roots_)
    if (!r->persistent()) Node::Destroy(r.get());
  if (!in_frame_) FlushDestroyed();
  return AddRoot(std::move(scene));
}

int World::AddHook(Phase phase, std::function<void(World&)> fn) {
  hooks_.push_back({next_hook_, phase, std::make_shared<std::function<void(World&)>>(std::move(fn))});
  return next_hook_++;
}

void World::RemoveHook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
               hooks_.end());
}

void World::RunHooks(Phase p) {
  // Hooks may add or remove hooks: run a snapshot (kept buffer, shared functions: no allocation).
  auto run = std::move(hook_run_);
  run.clear();
  for (const Hook& h : hooks_)
    if (h.phase == p) run.push_back(h.fn);
  // A hook removed by an earlier one in this pass is still called, as the snapshot shares its
  // function; a hook added now waits for the next run of its phase.
  for (auto& fn : run) (*fn)(*this);
  run.clear();
  hook_run_ = std::move(run);
}

// Walks the tree depth first with an explicit stack, pushing in reverse so that nodes pop in
// order: roots A (child a) and B give A, a, B. An inactive node cuts off its whole subtree. The
// version counter is shared by all worlds, so a change in another one also causes a rebuild here.
const std::vector<Component*>& World::LiveComponents() {
  const uint64_t version = tree_version_.load(std::memory_order_relaxed);
  if (version == live_version_) return live_;
  live_.clear();
  walk_.clear();
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) walk_.push_back(it->get());
  while (!walk_.empty()) {
    const Node* n = walk_.back();
    walk_.pop_back();
    if (!n->activeInHierarchy()) continue;
    for (const auto& c : n->components())
      if (c->live_ && !c->destroyed_) live_.push_back(c.get());
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) walk_.push_back(it->get());
  }
  live_version_ = version;
  return live_;
}

void World::NotifyFocus(bool has_focus) {
  // A handler may change the tree: walk a copy, checking each component is still live.
  const std::vector<Component*> live = LiveComponents();
  // Made before the first handler runs, so that a component freed by one of them reads as null
  // here instead of dangling.
  std::vector<Ref<Component>> refs(live.begin(), live.end());
  for (auto& r : refs)
    if (Component* c = r.get(); c && c->live_ && !c->destroyed_) c->OnApplicationFocus(has_focus);
}

void World::Step(float dt) {
  // A nested frame would advance time twice and refresh live_ while the outer frame is walking it.
  if (in_frame_) {
    Log::Error("World::Step called from inside a frame; ignored");
    return;
  }
  MakeCurrent();
  in_frame_ = true;
  time_.unscaledDeltaTime = dt;
  // At time scale 0.5, a dt of 0.02 moves time by 0.01 and unscaledTime by 0.02.
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  RunHooks(Phase::BEGIN_FRAME);
  messages_.Drain(*this);

  // The list is refreshed only here, never while it is walked: what Start or Update change
  // shows from the next refresh on, and the flags are checked again before each call.
  for (Component* c : LiveComponents()) {
    if (!c->started_ && c->live_ && !c->destroyed_) {
      c->started_ = true;
      c->Start();
    }
  }
  // Walks live_ as it stands, without a refresh. A component created during Start or Update is
  // collected before LateUpdate but skipped there, since started_ is still false; its Start comes
  // in the next frame.
  for (Component* c : live_)
    if (c->started_ && c->live_ && !c->destroyed_) c->Update();

  ResumeRoutines(false);
  RunHooks(Phase::AFTER_UPDATE);

  for (Component* c : LiveComponents())
    if (c->started_ && c->live_ && !c->destroyed_) c->LateUpdate();

  RunHooks(Phase::RENDER);
  ResumeRoutines(true);
  RunHooks(Phase::END_OF_FRAME);
  FlushDestroyed();
  // Cleared only after the flush, so a ReplaceScene called from an OnDestroy does not enter
  // FlushDestroyed a second time.
  in_frame_ = false;
}

// Runs the routine at once, up to its first wait, before returning. A routine that is already
// done, or whose owner is inactive, gives an empty handle and is never listed.
RoutineHandle World::StartRoutine(Node* owner, Routine r, Component* by) {
  if (r.done()) return {};
  if (owner && !owner->activeInHierarchy()) {
    Log::Error("routine not started: node {} is inactive", owner->Path());
    return {};
  }
  auto task = std::make_shared<RoutineTask>();
  task->world = this;
  task->owner_raw = owner;
  task->owner = owner;
  task->by_raw = by;
  task->by = by;
  task->root = r.release();
  task->leaf = task->root;
  if (owner) ++owner->routine_count;
  tasks_.push_back(task);
  RoutineHandle handle(task);

  // A routine may start another from its own body, so the current task is saved and put back
  // around the call.
  RoutineTask*& cur = RoutineTask::Current();
  RoutineTask* prev = cur;
  cur = task.get();
  task->running = true;
  task->Resume();
  task->running = false;
  cur = prev;
  ReportFailure(*task);
  return handle;
}

// Step calls this twice a frame: once after Update for timed, next-frame and until waits, and once
// after the render hooks for end-of-frame ones.
void World::ResumeRoutines(bool end_of_frame) {
  using Kind = RoutineTask::Kind;
  // Routines started while resuming wait for the next pass; stopped ones stay alive here.
  auto snapshot = std::move(task_run_);
  snapshot.assign(tasks_.begin(), tasks_.end());
  for (auto& t : snapshot) {
    if (t->finished()) continue;
    // Owner gone (node, or the component that started it): drop without resuming.
    if ((t->owner_raw && !t->owner) || (t->by_raw && !t->by)) {
      t->stopped = true;
      continue;
    }
    // A wait with since_frame 10 is not resumed while frameCount is 10, so even a wait of zero
    // seconds lasts until frame 11. End-of-frame waits ignore this and can resume in the same
    // frame.
    const bool later_frame = t->since_frame < time_.frameCount;
    bool go = false;
    switch (t->kind) {
      case Kind::WAIT:
        go = !end_of_frame && later_frame && time_.time + kTimeEpsilon >= t->resume_at;
        break;
      case Kind::WAIT_REALTIME:
        go = !end_of_frame && later_frame && time_.unscaledTime + kTimeEpsilon >= t->resume_at;
        break;
      case Kind::NEXT_FRAME:
        go = !end_of_frame && later_frame;
        break;
      case Kind::END_OF_FRAME:
        go = end_of_frame;
        break;
      case Kind::UNTIL:
        go = !end_of_frame && later_frame && t->until && t->until();
        break;
      case Kind::EXTERNAL:
        // Here until means the awaited thing is gone, so the routine is stopped. Waking it is the
        // job of ResumeNow.
        if (!end_of_frame && t->until && t->until()) t->stopped = true;
        break;
      case Kind::NONE:
        break;
    }
    // Checked again because an until function may itself have stopped the routine.
    if (!go || t->finished()) continue;
    RoutineTask*& cur = RoutineTask::Current();
    RoutineTask* prev = cur;
    cur = t.get();
    t->running = true;
    t->kind = Kind::NONE;
    t->Resume();
    t->running = false;
    cur = prev;
    ReportFailure(*t);
  }
  snapshot.clear();
  task_run_ = std::move(snapshot);
  SweepFinished();
}

void World::ResumeNow(RoutineTask& t) {
  if (t.finished() || t.running) return;
  if ((t.owner_raw && !t.owner) || (t.by_raw && !t.by)) {
    t.stopped = true;
    return;
  }
  RoutineTask*& cur = RoutineTask::Current();
  RoutineTask* prev = cur;
  cur = &t;
  // Besides blocking a second resume, this keeps SweepFinished from dropping the task while its
  // code is still on the stack.
  t.running = true;
  t.kind = RoutineTask::Kind::NONE;
  t.until = nullptr;
  // Through the task's loop: the routine may go on into one it awaits, or finish back into its awaiter.
  t.Resume();
  t.running = false;
  cur = prev;
  ReportFailure(t);
}

// A routine that stops its own owner's routines is only marked here; it is swept once it is no
// longer running.
void World::StopRoutines(Node* owner) {
  for (auto& t : tasks_)
    if (t->owner_raw == owner) t->stopped = true;
  SweepFinished();
}

void World::SweepFinished() {
  std::vector<std::shared_ptr<RoutineTask>> done;
  size_t keep = 0;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    if (tasks_[i]->finished() && !tasks_[i]->running) {
      done.push_back(std::move(tasks_[i]));
    } else {
      if (keep != i) tasks_[keep] = std::move(tasks_[i]);
      ++keep;
    }
  }
  tasks_.resize(keep);
  for (auto& t : done)
    if (Node* o = t->owner.get()) --o->routine_count;
  // The frames go last, once tasks_ is consistent: their destructors may start or stop routines.
}

int World::RunningRoutineCount() const {
  int n = 0;
  for (const auto& t : tasks_) n += !t->finished();
  return n;
}

void World::ScheduleDestroy(Node* n) { destroy_nodes_.push_back(n); }
void World::ScheduleDestroy(Component* c) { destroy_components_.push_back(c); }

// Callbacks may queue more destroys, so each list is moved out before it is walked and the loop
// repeats until both are empty. An entry queued twice, or already freed with its node, reads as
// null and is skipped.
void World::FlushDestroyed() {
  while (!destroy_nodes_.empty() || !destroy_components_.empty()) {
    auto comps = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (c == nullptr) continue;
      Node* n = c->node_;
      if (n == nullptr) continue;
      auto& v = n->components_;
      auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
      if (it == v.end()) continue;
      if (c->live_) {
        c->live_ = false;
        c->OnDisable();
      }
      if (c->awoken_) c->OnDestroy();
      // OnDestroy may have added components: find it again.
      it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
      if (it != v.end()) v.erase(it);
    }
    auto nodes = std::move(destroy_nodes_);
    destroy_nodes_.clear();
    for (auto& ref : nodes)
      if (Node* n = ref.get()) DeleteNode(n);
  }
}

void World::DeleteNode(Node* n) {
  // Tell the whole subtree first, children after their parent, then free it in one go.
  std::vector<Node*> order{n};
  // By index, as the vector grows while it is read: a node n with children a and b, and c under a,
  // gives n, a, b, c.
  for (size_t i = 0; i < order.size(); ++i)
    for (auto& c : order[i]->children_) order.push_back(c.get());
  for (Node* x : order) {
    x->destroyed_ = true;
    if (x->active_in_hierarchy_) x->RunDisable();
    x->active_in_hierarchy_ = false;
    if (x->routine_count > 0) StopRoutines(x);
  }
  // Only what woke up is told: a never-activated component has nothing to tear down.
  for (Node* x : order)
    for (size_t i = 0; i < x->components_.size(); ++i)
      if (x->components_[i]->awoken_) x->components_[i]->OnDestroy();
  // Takes the node out of its list first and frees it on return, so destructors run when that list
  // is already consistent.
  std::unique_ptr<Node> owned;
  if (n->parent_) {
    auto& v = n->parent_->children_;
    auto it = std::find_if(v.begin(), v.end(), [n](auto& c) { return c.get() == n; });
    if (it != v.end()) {
      owned = std::move(*it);
      v.erase(it);
    }
  } else {
    auto it = std::find_if(roots_.begin(), roots_.end(), [n](auto& c) { return c.get() == n; });
    if (it != roots_.end()) {
      owned = std::move(*it);
      roots_.erase(it);
    }
  }
}

}  // namespace engine
