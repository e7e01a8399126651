/*
 * Feeds JSON templates to Resources, as text through Add or from the fixture folder, and checks
 * the node trees that Instantiate builds from them. Errors come in two stages: AddTemplate and
 * LoadTemplate refuse text that is wrong by itself, while Instantiate catches what depends on the
 * built tree, on a component's own loading or on other templates. Probe components write their
 * life-cycle calls to ProbeLog, from which the tests read the order of events. Roots, template
 * cache and logs are shared between tests, so SetUp resets them and TearDown restores the roots.
 */
#include "engine/Template.h"

#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "support/Harness.h"
#include "support/Probes.h"

using engine::Log;
using engine::Node;
using engine::Resources;
using support::Linker;
using support::Probe;
using support::ProbeLog;

namespace {

class MacroProbe : public engine::Component {};

}  // namespace

// Stands between two halves of the unnamed namespace so that the macro expands at global scope,
// while MacroProbe itself stays private to this source.
DELVORA_COMPONENT(MacroProbe, "MacroProbe")

namespace {

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_roots_ = Resources::Roots();
    Resources::SetRoots({std::string(DELVORA_TEST_FIXTURES) + "/templates"});
    // Templates cached by an earlier test would otherwise still be found.
    Resources::ClearTemplates();
    support::RegisterProbes();
    ProbeLog().clear();
    Log::ClearCaptured();
  }
  void TearDown() override {
    Resources::ClearTemplates();
    Resources::SetRoots(saved_roots_);
  }

  // Adding a path again replaces the earlier text. EXPECT is used because ASSERT returns without a
  // value and does not compile in a function with a result; after a failed add the test therefore
  // goes on.
  std::shared_ptr<const engine::Template> Add(const std::string& path, const std::string& text) {
    std::string error;
    EXPECT_TRUE(Resources::AddTemplate(path, text, &error)) << error;
    return Resources::LoadTemplate(path);
  }

  support::Harness h_;
  std::vector<std::filesystem::path> saved_roots_;
};

TEST_F(TemplateTest, BrokenTextNamesTheFileAndTheLocation) {
  struct Case {
    const char* text;
    const char* location;
    const char* message;
  };
  // The location takes one of three forms: line and column while the text does not parse, "(root)"
  // for the top value, and otherwise a JSON pointer with indexes from zero. The second text has 13
  // characters and breaks off after the comma, so the error is at column 14, one past its end.
  // "childs" shows that an unknown field is refused, not ignored.
  const Case cases[] = {
      {"", "line 1, column 1", "malformed JSON"},
      {"{\"name\": \"a\",", "line 1, column 14", "malformed JSON"},
      {"[1, 2]", "(root)", "must be a JSON object"},
      {R"({"children": [{}, {}, {"components": [{"type": "Nope"}]}]})", "/children/2/components/0/type",
       "unknown component type \"Nope\""},
      {R"({"components": [{"tag": "x"}]})", "/components/0", "needs a \"type\""},
      {R"({"components": [42]})", "/components/0", "must be a JSON object"},
      {R"({"components": {"type": "Probe"}})", "/components", "must be an array"},
      {R"({"children": [{"childs": []}]})", "/children/0/childs", "unknown node field"},
      {R"({"position": [1]})", "/position", "[x, y]"},
      {R"({"rotation": "left"})", "/rotation", "degrees"},
      {R"({"scale": [1, "2"]})", "/scale", "[x, y]"},
      {R"({"active": 1})", "/active", "true or false"},
      {R"({"name": 5})", "/name", "string"},
      {R"({"children": [{"template": ""}]})", "/children/0/template", "resource path"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Resources::AddTemplate("Test/bad", c.text, &error)) << c.text;
    EXPECT_NE(error.find("Test/bad"), std::string::npos) << error;
    EXPECT_NE(error.find(c.location), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

TEST_F(TemplateTest, FileErrorsNameThePathOnDisk) {
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Missing"), nullptr);
  EXPECT_TRUE(Log::HasCaptured("Prefabs/Missing.json", Log::Level::ERROR));

  EXPECT_EQ(Resources::LoadTemplate("Broken/Syntax"), nullptr);
  EXPECT_TRUE(Log::HasCaptured("templates/Broken/Syntax.json: malformed JSON", Log::Level::ERROR));
  EXPECT_TRUE(Log::HasCaptured("line 3, column", Log::Level::ERROR));

  // The throwing variant reports through TemplateError instead of a null result. FAIL leaves the
  // test by returning, so the catch below does not swallow it.
  try {
    Resources::LoadTemplateOrThrow("Broken/Syntax");
    FAIL() << "no exception";
  } catch (const engine::TemplateError& e) {
    EXPECT_NE(std::string(e.what()).find("Broken/Syntax.json"), std::string::npos) << e.what();
  }
}

TEST_F(TemplateTest, LoadedOnceAndCached) {
  auto a = Resources::LoadTemplate("Prefabs/Box");
  ASSERT_NE(a, nullptr);
  // Compares the pointers, so this holds only for the same object, not for a second one with equal
  // content.
  EXPECT_EQ(a, Resources::LoadTemplate("Prefabs/Box"));
  EXPECT_EQ(a->name(), "Box");
  EXPECT_NE(a->file().find("Prefabs/Box.json"), std::string::npos);
}

TEST_F(TemplateTest, LoadAllIsSortedByNameAndSkipsOtherFiles) {
  // A template added from memory is listed beside those on disk. Paths are ordered as text, not as
  // numbers: "10" comes before "2" because '1' sorts before '2', and digits come before letters.
  Add("Items/a_memory", R"({"name": "mem"})");
  std::vector<std::string> names;
  for (const auto& t : Resources::LoadAllTemplates("Items")) names.push_back(t->path());
  EXPECT_EQ(names, (std::vector<std::string>{"Items/10", "Items/2", "Items/a_memory", "Items/b"}));
  EXPECT_TRUE(Resources::LoadAllTemplates("NoSuchFolder").empty());
}

TEST_F(TemplateTest, FieldsBecomeTheNodeTransform) {
  auto t = Add("Test/t", R"({"name": "R", "position": [1, 2, 3], "rotation": 30, "scale": [2, 3],
      "children": [{"name": "c", "rotation": [0, 0, 45], "active": false}, {}]})");
  Node* n = t->Instantiate(nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->name(), "R");
  EXPECT_EQ(n->localPosition(), (engine::Vec3{1, 2, 3}));
  // A single number turns about z, and a two-part scale gets 1 for z.
  EXPECT_EQ(n->localEulerAngles(), (engine::Vec3{0, 0, 30}));
  EXPECT_EQ(n->localScale(), (engine::Vec3{2, 3, 1}));
  ASSERT_EQ(n->ChildCount(), 2);
  EXPECT_EQ(n->GetChild(0)->localEulerAngles().z, 45);
  EXPECT_FALSE(n->GetChild(0)->activeSelf());
  EXPECT_EQ(n->GetChild(1)->name(), "Node");
  EXPECT_EQ(h_.world().Find("R/c"), n->GetChild(0));
  // A root without a name takes the file's.
  EXPECT_EQ(Add("Test/unnamed", "{}")->Instantiate(nullptr)->name(), "unnamed");
}

TEST_F(TemplateTest, AwakeAndEnableRunOnceParentFirstAfterTheWholeTreeIsBuilt) {
  auto t = Add("Test/tree", R"({"name": "root", "components": [{"type": "Probe", "tag": "root"}],
      "children": [
        {"name": "a", "components": [{"type": "Probe", "tag": "a"}],
         "children": [{"name": "a1", "components": [{"type": "Probe", "tag": "a1"}]}]},
        {"name": "b", "components": [{"type": "Probe", "tag": "b"}, {"type": "Probe", "tag": "b2"}]},
        {"name": "off", "active": false, "components": [{"type": "Probe", "tag": "off"}]}]})");
  Node* holder = h_.world().CreateRoot("holder");
  Node* n = t->Instantiate(holder);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->parent(), holder);
  // All loads come first, depth first in document order and including the inactive "off". Then
  // each component gets Awake and OnEnable as a pair before the next one's turn, so b is enabled
  // before b2 wakes. "off" gets neither.
  const std::vector<std::string> expected = {
      "Load:root",    "Load:a",      "Load:a1",  "Load:b",      "Load:b2",     "Load:off",
      "Awake:root",   "OnEnable:root", "Awake:a", "OnEnable:a", "Awake:a1",    "OnEnable:a1",
      "Awake:b",      "OnEnable:b",  "Awake:b2", "OnEnable:b2"};
  EXPECT_EQ(ProbeLog(), expected);
  // holder + root + a + a1 + b + off, all there before the first Awake.
  EXPECT_EQ(n->GetComponent<Probe>()->tree_size_at_awake, 6);

  ProbeLog().clear();
  // Three frames, yet one Start each: it is left to the frames after Instantiate and is not
  // repeated.
  h_.Step(3);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"Start:root", "Start:a", "Start:a1", "Start:b", "Start:b2"}));

  ProbeLog().clear();
  n->Find("off")->SetActive(true);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"Awake:off", "OnEnable:off"}));
}

TEST_F(TemplateTest, UnderAnInactiveParentNothingWakesUntilActivated) {
  auto t = Add("Test/one", R"({"components": [{"type": "Probe", "tag": "x"}]})");
  Node* holder = h_.world().CreateRoot("holder");
  holder->SetActive(false);
  ASSERT_NE(t->Instantiate(holder), nullptr);
  // Load belongs to building the tree, so it runs whatever the parent's state. The log is not
  // cleared here, which is why the second list begins with the same entry.
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"Load:x"}));
  holder->SetActive(true);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"Load:x", "Awake:x", "OnEnable:x"}));
}

TEST_F(TemplateTest, NodeReferencesResolveByPathAfterTheTreeIsBuilt) {
  // Paths count from the template's root, not from the node that holds the component: the Linker
  // on "a" has an empty target and gets the root n. "b/b1" comes later in the text than the Linker
  // that names it, so it can be looked up only once the tree exists.
  auto t = Add("Test/refs", R"({"name": "root", "components": [{"type": "Linker", "target": "b/b1"}],
      "children": [{"name": "a", "components": [{"type": "Linker", "target": ""}]},
                   {"name": "b", "children": [{"name": "b1"}]}]})");
  Node* n = t->Instantiate(nullptr);
  ASSERT_NE(n, nullptr);
  auto* root_link = n->GetComponent<Linker>();
  EXPECT_FALSE(root_link->seen_before_build_done);
  EXPECT_EQ(root_link->target, n->Find("b/b1"));
  EXPECT_EQ(n->Find("a")->GetComponent<Linker>()->target, n);
}

TEST_F(TemplateTest, BadReferenceOrFailingLoadMakesInstantiateReturnNull) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"children": [{"components": [{"type": "Linker", "target": "nowhere"}]}]})",
       "Test/broken: at /children/0/components/0: no node at \"nowhere\""},
      {R"({"components": [{"type": "Linker", "fail": true}]})", "/components/0: asked to fail"},
      {R"({"components": [{"type": "Probe", "size": "big"}]})", "/components/0: Probe: expected [x, y]"},
      {R"({"components": [{"type": "Probe", "count": "many"}]})", "/components/0: Probe:"},
      {R"({"children": [{"template": "Prefabs/Missing"}]})", "at /children/0/template: cannot load template"},
  };
  for (const Case& c : cases) {
    Log::ClearCaptured();
    // Compared again after the failure: a partly built tree must be taken out of the world and
    // leave no stray root behind.
    const size_t roots = h_.world().roots().size();
    auto t = Add("Test/broken", c.text);
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->Instantiate(nullptr), nullptr) << c.text;
    EXPECT_TRUE(Log::HasCaptured(c.expected, Log::Level::ERROR)) << c.text;
    EXPECT_EQ(h_.world().roots().size(), roots);
  }
  // Nothing half-built ever woke.
  for (const auto& line : ProbeLog()) EXPECT_EQ(line.rfind("Awake", 0), std::string::npos) << line;
}

TEST_F(TemplateTest, UnknownTypeRegisteredLaterIsStillCaughtAtInstantiate) {
  // The type is known while the text is checked and gone by the time it is built, so the check on
  // adding is not enough and Instantiate must look the name up again.
  engine::ComponentRegistry::Register<Probe>("Ephemeral");
  auto t = Add("Test/eph", R"({"components": [{"type": "Ephemeral"}]})");
  engine::ComponentRegistry::Unregister("Ephemeral");
  EXPECT_EQ(t->Instantiate(nullptr), nullptr);
  EXPECT_TRUE(Log::HasCaptured("Test/eph: at /components/0/type: unknown component type \"Ephemeral\"",
                               Log::Level::ERROR));
}

TEST_F(TemplateTest, NestedTemplatesTakeOverridesAndKeepTheirOwnScope) {
  auto chest = Resources::LoadTemplate("Prefabs/Chest");
  ASSERT_NE(chest, nullptr);
  Node* n = chest->Instantiate(nullptr);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->ChildCount(), 3);
  Node* left = n->GetChild(0);
  EXPECT_EQ(left->name(), "Left");
  EXPECT_EQ(left->localPosition(), (engine::Vec3{-3, 0, 1}));
  EXPECT_EQ(left->localScale(), (engine::Vec3{2, 2, 1}));
  Node* second = n->GetChild(1);
  // Both children come from Prefabs/Box. This one goes by the template's own name, "Box", while
  // the first goes by the override "Left".
  EXPECT_EQ(second->name(), "Box");
  EXPECT_EQ(second->localPosition(), (engine::Vec3{1, 2, 0}));
  EXPECT_FALSE(second->activeSelf());
  // The box's "lid" finds "item" inside its own box, the chest's label through the override name.
  EXPECT_EQ(left->Find("lid")->GetComponent<Linker>()->target, left->Find("item"));
  EXPECT_EQ(second->Find("lid")->GetComponent<Linker>()->target, second->Find("item"));
  EXPECT_EQ(n->Find("Label")->GetComponent<Linker>()->target, left->Find("item"));
  EXPECT_EQ(left->GetComponent<Probe>()->sprite, "art/box/closed");
}

TEST_F(TemplateTest, TemplateCyclesAreRefused) {
  // Adding A works although B does not exist yet, since references are followed only in
  // Instantiate. The error is placed in the template that closes the circle: A leads to B, and B's
  // grandchild leads back to A, hence the location inside Test/B.
  Add("Test/A", R"({"children": [{"template": "Test/B"}]})");
  Add("Test/B", R"({"children": [{"children": [{"template": "Test/A"}]}]})");
  Add("Test/Self", R"({"template": "Test/Self"})");
  EXPECT_EQ(Resources::LoadTemplate("Test/A")->Instantiate(nullptr), nullptr);
  EXPECT_TRUE(Log::HasCaptured("Test/B: at /children/0/children/0/template: template cycle: Test/A -> Test/B -> Test/A",
                               Log::Level::ERROR));
  EXPECT_EQ(Resources::LoadTemplate("Test/Self")->Instantiate(nullptr), nullptr);
  EXPECT_TRUE(Log::HasCaptured("template cycle: Test/Self -> Test/Self", Log::Level::ERROR));
}

TEST_F(TemplateTest, SpritePathsWithoutInstantiating) {
  auto box = Resources::LoadTemplate("Prefabs/Box");
  auto chest = Resources::LoadTemplate("Prefabs/Chest");
  struct Case {
    std::shared_ptr<const engine::Template> t;
    const char* child;
    const char* sprite;
  };
  // An empty child path means the root. A node without a sprite ("lid") and a node that does not
  // exist ("nothing") both give an empty string. In the chest, paths run on into the nested boxes
  // by the names they have there.
  const Case cases[] = {
      {box, "", "art/box/closed"},      {box, "item", "art/items/1001"}, {box, "lid", ""},
      {box, "nothing", ""},             {chest, "", ""},                 {chest, "Left", "art/box/closed"},
      {chest, "Left/item", "art/items/1001"}, {chest, "Box/item", "art/items/1001"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.t->Sprite(c.child), c.sprite) << c.t->path() << " " << c.child;
  // Probe writes a Load entry when it is built, so an empty log shows that no probe was made to
  // answer the queries.
  EXPECT_TRUE(ProbeLog().empty());
  EXPECT_EQ(box->SpritePaths(), (std::vector<std::string>{"art/box/closed", "art/items/1001"}));
  EXPECT_EQ(chest->TemplateReferences(), (std::vector<std::string>{"Prefabs/Box", "Prefabs/Box"}));
}

TEST_F(TemplateTest, FieldReadersCheckShapes) {
  using C = engine::TemplateContext;
  EXPECT_EQ(C::ToVec2(nlohmann::json::parse("[1.5, -2]")), (engine::Vec2{1.5f, -2}));
  EXPECT_EQ(C::ToVec3(nlohmann::json::parse("[1, 2]"), 7), (engine::Vec3{1, 2, 7}));
  EXPECT_EQ(C::ToColor(nlohmann::json::parse("\"#ff000080\"")), engine::Color::Rgb8(255, 0, 0, 128));
  EXPECT_EQ(C::ToColor(nlohmann::json::parse("[0, 0.5, 1]")), (engine::Color{0, 0.5f, 1, 1}));
  for (const char* bad : {"[1]", "\"x\"", "[1, 2, 3, 4]", "{}"}) EXPECT_THROW(C::ToVec3(nlohmann::json::parse(bad)), engine::TemplateError) << bad;
  // Each fails in its own way: too few digits, no #, letters outside hex, too few channels, and a
  // value that is neither text nor array.
  for (const char* bad : {"\"#ff00\"", "\"red\"", "\"#gg0000\"", "[1, 2]", "3"})
    EXPECT_THROW(C::ToColor(nlohmann::json::parse(bad)), engine::TemplateError) << bad;
}

TEST(ComponentRegistryTest, NamesMapToOneClass) {
  using engine::ComponentRegistry;
  EXPECT_TRUE(ComponentRegistry::Has("MacroProbe"));  // registered by the macro at start-up
  EXPECT_NE(dynamic_cast<MacroProbe*>(ComponentRegistry::Create("MacroProbe").get()), nullptr);
  // Registering the same class again under its name succeeds; only a different class is refused,
  // and then the first one stays.
  EXPECT_TRUE(ComponentRegistry::Register<MacroProbe>("MacroProbe"));
  Log::ClearCaptured();
  EXPECT_FALSE(ComponentRegistry::Register<Probe>("MacroProbe"));
  EXPECT_TRUE(Log::HasCaptured("MacroProbe is already taken", Log::Level::ERROR));
  EXPECT_NE(dynamic_cast<MacroProbe*>(ComponentRegistry::Create("MacroProbe").get()), nullptr);
  EXPECT_EQ(ComponentRegistry::Create("NoSuchType"), nullptr);
}

}  // namespace
