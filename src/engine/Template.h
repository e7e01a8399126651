#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Node;
class Sprite;
struct TemplateBuild;

// Broken template data, raised by the start-up loaders; what() names the file and the place.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Handed to Component::Load while a template is being instantiated.
class TemplateContext {
 public:
  // The node whose component is being read.
  Node* node() const { return node_; }
  // The root of the template instance being built (a nested template has its own root).
  Node* root() const { return root_; }
  // The template's file (or resource path when it came from memory) and the JSON pointer of
  // the component being read, for error lines.
  const std::string& file() const { return file_; }
  const std::string& location() const { return location_; }

  // A sprite by resource path ("art/items/1001"); nullptr (and one error line) when missing.
  std::shared_ptr<Sprite> GetSprite(std::string_view path) const;
  // Runs fn once the whole tree is built, before any Awake: resolve node references here.
  void Later(std::function<void()> fn);
  // A node by path below this instance's root ("" is the root itself). Nodes after the
  // current one in the file exist only inside Later.
  Node* Find(std::string_view path) const;
  // Marks the template broken: Instantiate logs the message with the file and the location
  // and returns nullptr.
  void Fail(const std::string& message);

  // Field readers; they throw on a value of the wrong shape (reported with the location).
  static Vec2 ToVec2(const nlohmann::json& v);
  // [x, y] or [x, y, z]; a missing z is z_default.
  static Vec3 ToVec3(const nlohmann::json& v, float z_default = 0);
  // "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
  static Color ToColor(const nlohmann::json& v);

 private:
  friend struct TemplateBuild;
  explicit TemplateContext(TemplateBuild& build) : build_(build) {}

  TemplateBuild& build_;
  Node* node_ = nullptr;
  Node* root_ = nullptr;
  std::string file_;
  std::string location_;
};

// A parsed JSON node tree:
//   {"name", "active", "position", "rotation", "scale", "components": [{"type", ...fields}],
//    "children": [...], "template": "Prefabs/x" (instantiates another template here)}
// Immutable once parsed, so it is shared freely (also with the scene loader's thread).
class Template {
 public:
  // Parses and checks the tree (shape of every field, registered component types).
  // nullptr and *error naming the file and the JSON location when it is broken.
  static std::shared_ptr<const Template> Parse(std::string_view text, std::string path, std::string file,
                                               std::string* error);

  // Resource path ("Prefabs/Box") and the file it came from (the path again for memory).
  const std::string& path() const { return path_; }
  const std::string& file() const { return file_; }
  const nlohmann::json& json() const { return json_; }
  std::string name() const;

  // Builds the whole tree detached, runs every component's Load and then the Later calls,
  // and only then attaches it (under parent, or as a root of the current world) so Awake and
  // OnEnable run once, parent first. nullptr and an error line when the template is broken.
  Node* Instantiate(Node* parent) const;
  // The same tree, detached and not yet awake; nullptr and *error when broken.
  std::unique_ptr<Node> Build(std::string* error) const;

  // The sprite path of the first component with a "sprite" on the node at child_path
  // ("" = the root, "item" = its child named item), without instantiating. "" when none.
  std::string Sprite(std::string_view child_path = {}) const;
  // Every "template" reference and every "sprite" path in this file (nested files not followed).
  std::vector<std::string> TemplateReferences() const;
  std::vector<std::string> SpritePaths() const;

 private:
  Template(nlohmann::json j, std::string path, std::string file)
      : json_(std::move(j)), path_(std::move(path)), file_(std::move(file)) {}

  nlohmann::json json_;
  std::string path_;
  std::string file_;
};

}  // namespace engine
