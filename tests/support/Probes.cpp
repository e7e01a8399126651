/*
 * Test components that make a template's build and lifecycle visible. Probe turns its hooks into
 * entries of one shared log, while Linker compares looking a node up during Load with looking it
 * up again afterwards. RegisterProbes has to run before a template can name either type, and the
 * log keeps growing across tests until a caller clears it.
 */
#include "support/Probes.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Template.h"

namespace support {
namespace {

int CountNodes(const engine::Node* n) {
  int total = 1;
  for (int i = 0; i < n->ChildCount(); ++i) total += CountNodes(n->GetChild(i));
  return total;
}

}  // namespace

std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

void Probe::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  tag = fields.value("tag", std::string("?"));
  sprite = fields.value("sprite", std::string());
  // Both results are dropped, so a bad value shows only as an error: get<int>() throws on a
  // string, for example.
  if (fields.contains("size")) engine::TemplateContext::ToVec2(fields["size"]);
  if (fields.contains("count")) (void)fields["count"].get<int>();
  ProbeLog().push_back("Load:" + tag);
}

void Probe::Awake() {
  const engine::Node* top = node();
  while (top->parent()) top = top->parent();
  tree_size_at_awake = CountNodes(top);
  ProbeLog().push_back("Awake:" + tag);
}
void Probe::OnEnable() { ProbeLog().push_back("OnEnable:" + tag); }
void Probe::Start() { ProbeLog().push_back("Start:" + tag); }
void Probe::OnDisable() { ProbeLog().push_back("OnDisable:" + tag); }
void Probe::OnDestroy() { ProbeLog().push_back("OnDestroy:" + tag); }

void Linker::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  const std::string path = fields.value("target", std::string());
  if (fields.value("fail", false)) ctx.Fail("asked to fail");
  seen_before_build_done = ctx.Find(path) != nullptr;
  // The path is copied because the local is gone when this runs; ctx is held by reference and must
  // still exist then.
  ctx.Later([this, &ctx, path] {
    target = ctx.Find(path);
    if (target == nullptr) ctx.Fail("no node at \"" + path + "\"");
  });
}

void RegisterProbes() {
  engine::ComponentRegistry::Register<Probe>("Probe");
  engine::ComponentRegistry::Register<Linker>("Linker");
}

}  // namespace support
