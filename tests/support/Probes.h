#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

namespace support {

// Lifecycle events of every Probe, in the order they happened ("Awake:tag", ...).
std::vector<std::string>& ProbeLog();

// A component for template tests: records its hooks under its "tag" field and, at Awake,
// how many nodes its top-most ancestor holds (to see that the whole tree was there).
class Probe : public engine::Component {
 public:
  std::string tag;
  std::string sprite;
  int tree_size_at_awake = -1;

  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
};

// Resolves its "target" path inside the instance once the tree is built; "fail" makes Load
// report the template broken.
class Linker : public engine::Component {
 public:
  engine::Node* target = nullptr;
  bool seen_before_build_done = false;

  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
};

// Registers Probe and Linker under their class names.
void RegisterProbes();

}  // namespace support
