/*
 * Turns JSON text into checked templates and templates into node trees. Parse runs CheckNode over
 * the whole document first, so the build code can index fields without testing their types again.
 * Build then works in two passes that share one TemplateBuild: BuildNode creates nodes and loads
 * their components, and RunLater calls the resolvers those components queued, once the tree is
 * complete. The first error ends the build and the partial tree is dropped. Sprite lookups and
 * path lists read the JSON directly and build nothing.
 */
#include "engine/Template.h"

#include <algorithm>
#include <cctype>

#include "engine/ComponentRegistry.h"
#include "engine/FrameProfile.h"
#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/RenderSystem.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/World.h"

namespace engine {

using nlohmann::json;

namespace {

// Gives for example "a.json: at /children/0/components/1: message"; an empty pointer is shown as
// "(root)".
std::string Located(const std::string& file, const std::string& ptr, const std::string& msg) {
  return fmt::format("{}: at {}: {}", file, ptr.empty() ? "(root)" : ptr, msg);
}

// Both bounds are inclusive, so (v, 2, 3) accepts two or three numbers.
bool IsNumbers(const json& v, size_t min, size_t max) {
  if (!v.is_array() || v.size() < min || v.size() > max) return false;
  return std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); });
}

// A key missing from this list makes CheckNode reject the node, so a new field has to be added
// here as well as in ApplyFields or BuildNode.
constexpr const char* kNodeKeys[] = {"name", "active", "position", "rotation", "scale",
                                     "components", "children", "template"};

// Checks one node and its subtree; on the first fault fills where and what.
bool CheckNode(const json& j, const std::string& ptr, std::string& where, std::string& what) {
  auto fail = [&](const std::string& p, std::string m) {
    where = p;
    what = std::move(m);
    return false;
  };
  // This test comes first because the lookups below need an object.
  if (!j.is_object()) return fail(ptr, "a node must be a JSON object");
  for (const auto& [key, value] : j.items())
    if (std::find(std::begin(kNodeKeys), std::end(kNodeKeys), key) == std::end(kNodeKeys))
      return fail(ptr + "/" + key, "unknown node field \"" + key + "\"");
  if (j.contains("name") && !j["name"].is_string()) return fail(ptr + "/name", "name must be a string");
  if (j.contains("active") && !j["active"].is_boolean()) return fail(ptr + "/active", "active must be true or false");
  if (j.contains("template") && (!j["template"].is_string() || j["template"].get_ref<const std::string&>().empty()))
    return fail(ptr + "/template", "template must be a resource path");
  if (j.contains("position") && !IsNumbers(j["position"], 2, 3))
    return fail(ptr + "/position", "position must be [x, y] or [x, y, z]");
  if (j.contains("rotation") && !j["rotation"].is_number() && !IsNumbers(j["rotation"], 3, 3))
    return fail(ptr + "/rotation", "rotation must be degrees about z or [x, y, z]");
  if (j.contains("scale") && !IsNumbers(j["scale"], 2, 3)) return fail(ptr + "/scale", "scale must be [x, y] or [x, y, z]");
  if (j.contains("components")) {
    const json& cs = j["components"];
    if (!cs.is_array()) return fail(ptr + "/components", "components must be an array");
    for (size_t i = 0; i < cs.size(); ++i) {
      const std::string cp = ptr + "/components/" + std::to_string(i);
      if (!cs[i].is_object()) return fail(cp, "a component must be a JSON object");
      if (!cs[i].contains("type") || !cs[i]["type"].is_string()) return fail(cp, "a component needs a \"type\" string");
      const auto& type = cs[i]["type"].get_ref<const std::string&>();
      // The type has to be registered by the time the template is parsed, not just when it is
      // built. Other component fields are left for the component's own Load.
      if (!ComponentRegistry::Has(type)) return fail(cp + "/type", "unknown component type \"" + type + "\"");
    }
  }
  if (j.contains("children")) {
    const json& ch = j["children"];
    if (!ch.is_array()) return fail(ptr + "/children", "children must be an array");
    for (size_t i = 0; i < ch.size(); ++i)
      if (!CheckNode(ch[i], ptr + "/children/" + std::to_string(i), where, what)) return false;
  }
  return true;
}

// "ui/Button" gives "Button"; a path without a slash is returned whole.
std::string LastSegment(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Walks one document depth first, a node before its children. Repeated paths stay in the list, and
// referenced templates are not opened.
void Collect(const json& j, const char* what, std::vector<std::string>& out) {
  if (std::string_view(what) == "template" && j.contains("template")) out.push_back(j["template"]);
  if (std::string_view(what) == "sprite" && j.contains("components"))
    for (const json& c : j["components"])
      if (c.contains("sprite") && c["sprite"].is_string()) out.push_back(c["sprite"]);
  if (j.contains("children"))
    for (const json& c : j["children"]) Collect(c, what, out);
}

}  // namespace

// One instantiation: the stack of templates being built (for cycles), the deferred reference
// resolvers, and the first error.
struct TemplateBuild {
  // The context as it stood when the resolver was queued. The node pointers do not own; they hold
  // because Build keeps the tree alive until RunLater is done.
  struct Pending {
    std::function<void()> fn;
    std::string file, location;
    Node* node;
    Node* root;
  };

  // Paths of the templates being built, outermost first.
  std::vector<std::string> stack;
  std::vector<Pending> later;
  std::string error;
  // One context serves the whole build and is refilled before each Load and each resolver.
  TemplateContext ctx{*this};

  bool failed() const { return !error.empty(); }
  void Fail(const std::string& file, const std::string& ptr, const std::string& msg) {
    // The first message is kept; later ones are ignored.
    if (error.empty()) error = Located(file, ptr, msg);
  }

  // The null root makes the template's top node its own scope. The path is popped once the subtree
  // is built, so one template may appear several times side by side without counting as a cycle.
  std::unique_ptr<Node> BuildTemplate(const Template& t) {
    stack.push_back(t.path());
    auto n = BuildNode(t, t.json(), "", nullptr);
    stack.pop_back();
    return n;
  }

  std::unique_ptr<Node> BuildReference(const Template& from, const std::string& ref, const std::string& ptr) {
    // Compares exact path strings. With a and b on the stack, a reference to a reports "a -> b ->
    // a"; without this check the recursion would not end.
    if (std::find(stack.begin(), stack.end(), ref) != stack.end()) {
      std::string chain;
      for (const auto& s : stack) chain += s + " -> ";
      Fail(from.file(), ptr + "/template", "template cycle: " + chain + ref);
      return nullptr;
    }
    std::string err;
    // sub holds the template while BuildTemplate reads its JSON by reference.
    auto sub = Resources::TryLoadTemplate(ref, &err);
    if (!sub) {
      Fail(from.file(), ptr + "/template", "cannot load template " + ref + ": " + err);
      return nullptr;
    }
    return BuildTemplate(*sub);
  }

  // Builds a node and its subtree, or returns null with the error recorded. A node with a
  // reference starts as the referenced template's finished root; the fields here then override it,
  // and the components and children here are added to those it already has.
  std::unique_ptr<Node> BuildNode(const Template& t, const json& j, const std::string& ptr, Node* root) {
    std::unique_ptr<Node> node;
    if (j.contains("template")) {
      node = BuildReference(t, j["template"], ptr);
      if (!node) return nullptr;
    } else {
      // Default names, which a "name" field then replaces: the last path segment for a template's
      // top node, "Node" for those below it.
      node = std::make_unique<Node>(root ? std::string("Node") : LastSegment(t.path()));
    }
    // Components listed in this template look up paths from this template's top node, even on a
    // node that came from a reference; those inside the referenced template used its own root.
    Node* scope = root ? root : node.get();
    ApplyFields(*node, j);
    // Components load before this node's listed children exist and before it joins its parent, so
    // a Load that needs other nodes has to go through Later.
    if (!AddComponents(t, *node, j, ptr, scope)) return nullptr;
    if (j.contains("children")) {
      const json& ch = j["children"];
      for (size_t i = 0; i < ch.size(); ++i) {
        auto child = BuildNode(t, ch[i], ptr + "/children/" + std::to_string(i), scope);
        if (!child) return nullptr;
        node->AddChild(std::move(child));
      }
    }
    return node;
  }

  // Absent fields keep what a referenced template set. ToVec3 can throw and nothing here catches
  // it, so the shapes CheckNode accepts must stay within those ToVec3 accepts.
  static void ApplyFields(Node& n, const json& j) {
    if (j.contains("name")) n.SetName(j["name"]);
    if (j.contains("active")) n.SetActive(j["active"].get<bool>());
    // Two numbers also set z: position [3, 4] becomes (3, 4, 0), even over a referenced template's
    // z, and scale [2, 2] becomes (2, 2, 1).
    if (j.contains("position")) n.SetLocalPosition(TemplateContext::ToVec3(j["position"], 0));
    if (j.contains("rotation")) {
      const json& r = j["rotation"];
      // A single number turns about z: 90 becomes (0, 0, 90).
      n.SetLocalEulerAngles(r.is_number() ? Vec3{0, 0, r.get<float>()} : TemplateContext::ToVec3(r));
    }
    if (j.contains("scale")) n.SetLocalScale(TemplateContext::ToVec3(j["scale"], 1));
  }

  bool AddComponents(const Template& t, Node& n, const json& j, const std::string& ptr, Node* scope) {
    if (!j.contains("components")) return true;
    const json& cs = j["components"];
    for (size_t i = 0; i < cs.size(); ++i) {
      const std::string cp = ptr + "/components/" + std::to_string(i);
      const std::string& type = cs[i]["type"].get_ref<const std::string&>();
      auto made = ComponentRegistry::Create(type);
      if (!made) {
        Fail(t.file(), cp + "/type", "unknown component type \"" + type + "\"");
        return false;
      }
      // Attached before Load, so the node already owns the component while it reads its fields.
      Component* c = n.AttachComponent(std::move(made));
      // Set again for each component, because building a referenced template or a child leaves the
      // context pointing elsewhere.
      ctx.node_ = &n;
      ctx.root_ = scope;
      ctx.file_ = t.file();
      ctx.location_ = cp;
      try {
        c->Load(cs[i], ctx);
      } catch (const std::exception& e) {
        // Turns an exception, such as a JSON type error from a field read, into an error that
        // carries the component's place.
        Fail(t.file(), cp, type + ": " + e.what());
      }
      // Also catches a Load that reported through the context's Fail without throwing.
      if (failed()) return false;
    }
    return true;
  }

  // Resolvers run in the order they were queued, and the first failure stops the rest.
  bool RunLater() {
    // A resolver may queue another; index rather than iterate.
    for (size_t i = 0; i < later.size() && !failed(); ++i) {
      ctx.node_ = later[i].node;
      ctx.root_ = later[i].root;
      ctx.file_ = later[i].file;
      ctx.location_ = later[i].location;
      // A copy, because a resolver that queues another can make the vector reallocate and destroy
      // the function while it runs.
      auto fn = later[i].fn;
      try {
        fn();
      } catch (const std::exception& e) {
        Fail(ctx.file_, ctx.location_, e.what());
      }
    }
    return !failed();
  }
};

std::shared_ptr<Sprite> TemplateContext::GetSprite(std::string_view path) const { return Sprites::Get(path); }

// Stores the current file, location and nodes with the function, since the context will have moved
// on by the time it runs.
void TemplateContext::Later(std::function<void()> fn) {
  build_.later.push_back({std::move(fn), file_, location_, node_, root_});
}

// Searches from the root of the template being loaded, not from the top of the whole build. An
// empty path means that root.
Node* TemplateContext::Find(std::string_view path) const {
  if (root_ == nullptr) return nullptr;
  return path.empty() ? root_ : root_->Find(path);
}

void TemplateContext::Fail(const std::string& message) { build_.Fail(file_, location_, message); }

// Throws instead of recording a failure; during a component's Load or a resolver the caller adds
// the location.
Vec2 TemplateContext::ToVec2(const json& v) {
  if (!IsNumbers(v, 2, 2)) throw TemplateError("expected [x, y], got " + JsonText(v));
  return {v[0].get<float>(), v[1].get<float>()};
}

Vec3 TemplateContext::ToVec3(const json& v, float z_default) {
  if (!IsNumbers(v, 2, 3)) throw TemplateError("expected [x, y] or [x, y, z], got " + JsonText(v));
  return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : z_default};
}

Color TemplateContext::ToColor(const json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // The leading # counts, so the lengths are 7 for six digits and 9 for eight. The characters go
    // through unsigned char because isxdigit is undefined for negative values.
    const bool hex = s.size() > 1 && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
                     std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch); });
    if (!hex) throw TemplateError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + JsonText(v));
    return Color::FromHex(s.c_str());
  }
  if (!IsNumbers(v, 3, 4)) throw TemplateError("expected a colour, got " + JsonText(v));
  // Array channels are taken as given, without scaling or clamping; a missing fourth one means
  // alpha 1.
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
}

// Returns null on malformed JSON or a bad node, with the reason in error unless that is null.
// References are not loaded here, so a missing or cyclic one shows up in Build.
std::shared_ptr<const Template> Template::Parse(std::string_view text, std::string path, std::string file,
                                                std::string* error) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // what() reads "[json.exception.parse_error.101] parse error at line L, column C: ...".
    std::string msg = e.what();
    if (const size_t close = msg.find("] "); close != std::string::npos) msg = msg.substr(close + 2);
    if (error) *error = fmt::format("{}: malformed JSON: {}", file, msg);
    return nullptr;
  }
  std::string where, what;
  if (!CheckNode(j, "", where, what)) {
    if (error) *error = Located(file, where, what);
    return nullptr;
  }
  return std::shared_ptr<const Template>(new Template(std::move(j), std::move(path), std::move(file)));
}

// Reads this document's own top node and does not follow a reference.
std::string Template::name() const { return json_.value("name", LastSegment(path_)); }

std::unique_ptr<Node> Template::Build(std::string* error) const {
  TemplateBuild build;
  auto node = build.BuildTemplate(*this);
  // Resolvers wait until the whole tree stands, so they can find nodes that were built after their
  // own component.
  if (node && !build.failed()) build.RunLater();
  if (build.failed()) {
    if (error) *error = build.error;
    return nullptr;
  }
  return node;
}

// The parent or the world takes ownership, and the returned pointer is just a view. Null means the
// build failed, or there was neither a parent nor a current world.
Node* Template::Instantiate(Node* parent) const {
  FrameProfile::Scope timing(FrameProfile::INSTANTIATE, path_);
  std::string error;
  auto node = Build(&error);
  if (!node) {
    Log::Error(std::string_view(error));
    return nullptr;
  }
  // May be null when a parent is given; the node is still added, but its images are not prewarmed.
  World* world = World::Current();
  Node* added = nullptr;
  if (parent) {
    added = parent->AddChild(std::move(node));
  } else {
    if (world == nullptr) {
      Log::Error("cannot instantiate {}: no world", path_);
      return nullptr;
    }
    added = world->AddRoot(std::move(node));
  }
  // Its images start rasterising now, on the workers, rather than when they first show.
  if (RenderSystem* rs = world ? world->FindService<RenderSystem>() : nullptr; rs && added) rs->PrewarmInstance(*added);
  return added;
}

namespace {

// Follows template references while looking inside a node without building it.
struct Peek {
  // Keeps loaded templates alive, because the JSON pointers handed out by Referenced and Child
  // point into them.
  std::vector<std::shared_ptr<const Template>> held;

  // Null when there is no reference or it cannot be loaded.
  const json* Referenced(const json& j) {
    if (!j.contains("template")) return nullptr;
    auto t = Resources::LoadTemplate(j["template"].get<std::string>());
    if (!t) return nullptr;
    held.push_back(t);
    return &t->json();
  }

  std::string NameOf(const json& j, int depth) {
    if (j.contains("name")) return j["name"];
    // The limit of 16 references ends a cycle, which nothing else here detects.
    if (depth < 16)
      if (const json* r = Referenced(j)) return NameOf(*r, depth + 1);
    return "Node";
  }

  // The node's own children are tried before those of the template it refers to, and the first
  // match in order wins.
  const json* Child(const json& j, std::string_view name, int depth) {
    if (j.contains("children"))
      for (const json& c : j["children"])
        if (NameOf(c, 0) == name) return &c;
    if (depth < 16)
      if (const json* r = Referenced(j)) return Child(*r, name, depth + 1);
    return nullptr;
  }

  // A sprite given on the node itself wins over one from its referenced template.
  std::string SpriteOf(const json& j, int depth) {
    if (j.contains("components"))
      for (const json& c : j["components"])
        if (c.contains("sprite") && c["sprite"].is_string()) return c["sprite"];
    if (depth < 16)
      if (const json* r = Referenced(j)) return SpriteOf(*r, depth + 1);
    return "";
  }
};

}  // namespace

std::string Template::Sprite(std::string_view child_path) const {
  Peek peek;
  const nlohmann::json* j = &json_;
  // Takes one path segment per pass: "Panel/Icon" finds Panel, then Icon below it. An empty path
  // stays at the top node, and a segment without a match ends the loop with null.
  while (!child_path.empty() && j) {
    const size_t slash = child_path.find('/');
    j = peek.Child(*j, child_path.substr(0, slash), 0);
    child_path = slash == std::string_view::npos ? std::string_view() : child_path.substr(slash + 1);
  }
  // The result is empty both when the path leads nowhere and when the node has no sprite.
  return j ? peek.SpriteOf(*j, 0) : "";
}

// Lists direct references; following them further is up to the caller.
std::vector<std::string> Template::TemplateReferences() const {
  std::vector<std::string> out;
  Collect(json_, "template", out);
  return out;
}

// Covers string "sprite" fields of components in this document, whatever the component type, but
// not sprites inside referenced templates.
std::vector<std::string> Template::SpritePaths() const {
  std::vector<std::string> out;
  Collect(json_, "sprite", out);
  return out;
}

}  // namespace engine
