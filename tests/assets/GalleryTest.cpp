// The gallery scene is the contact sheet of the art: it must show every SVG under assets/art,
// each in its own cell on the 1080x1920 sheet, and draw through the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Template.h"
#include "support/Harness.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = DELVORA_ASSETS_DIR;
constexpr float kSheetW = 1080, kSheetH = 1920;
constexpr const char* kHint = " (run python3 tools/make_gallery.py)";

// A missing file reads as empty text, which parses to a discarded value instead of throwing. Cells
// then gives an empty list, and NamesEverySvgAndNothingElse reports the cause.
nlohmann::json Gallery() {
  std::ifstream in(kAssets / "scenes/gallery.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str(), nullptr, false);
}

std::set<std::string> ArtSprites() {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(kAssets / "art"))
    if (e.is_regular_file() && e.path().extension() == ".svg")
      out.insert("art/" + fs::relative(e.path(), kAssets / "art").replace_extension().generic_string());
  return out;
}

struct Cell {
  std::string name, sprite;
  float x, y, w, h;  // canvas units from the top-left
};

// Declared ahead because it and CollectCells call each other.
void CollectChildren(const nlohmann::json& node, std::vector<Cell>& out);

// Every UI picture of the sheet, placed by its top-left-anchored RectTransform.
void CollectCells(const nlohmann::json& node, std::vector<Cell>& out) {
  std::string sprite;
  const nlohmann::json* rect = nullptr;
  // A plain grouping node has no picture of its own, but its children may.
  if (!node.contains("components")) return CollectChildren(node, out);
  // The cell is built after this loop, so Image and RectTransform may come in either order.
  for (const auto& c : node["components"]) {
    if (c.value("type", "") == "Image" && c.contains("sprite")) sprite = c["sprite"].get<std::string>();
    if (c.value("type", "") == "RectTransform") rect = &c;
  }
  // A picture without a position or size gives no cell, and the first test then reports it as not
  // shown.
  if (!sprite.empty() && rect && rect->contains("pos") && rect->contains("size")) {
    const auto& pos = (*rect)["pos"];
    const auto& size = (*rect)["size"];
    // Positions count y upwards from the top edge, so the sign is flipped: a pos of (40, -200)
    // becomes x 40, y 200. The parent's position is not added.
    out.push_back({node.value("name", ""), sprite, pos[0].get<float>(), -pos[1].get<float>(), size[0].get<float>(),
                   size[1].get<float>()});
  }
  CollectChildren(node, out);
}

void CollectChildren(const nlohmann::json& node, std::vector<Cell>& out) {
  if (node.contains("children"))
    for (const auto& ch : node["children"]) CollectCells(ch, out);
}

std::vector<Cell> Cells() {
  std::vector<Cell> cells;
  CollectCells(Gallery(), cells);
  return cells;
}

TEST(GalleryTest, NamesEverySvgAndNothingElse) {
  const auto j = Gallery();
  ASSERT_FALSE(j.is_discarded()) << "scenes/gallery.json is missing or not JSON" << kHint;
  std::set<std::string> shown;
  for (const auto& c : Cells()) shown.insert(c.sprite);
  const auto art = ArtSprites();
  // Stops an empty art folder from passing, as both loops below would have little or nothing to
  // check.
  ASSERT_GT(art.size(), 200u);
  for (const auto& a : art) EXPECT_TRUE(shown.count(a)) << "the gallery does not show " << a << kHint;
  for (const auto& s : shown) EXPECT_TRUE(art.count(s)) << "the gallery shows " << s << ", which is no SVG" << kHint;
}

TEST(GalleryTest, EveryPictureHasItsOwnCellOnTheSheet) {
  // An outline's item is drawn inside the outline's cell; every other picture is a cell.
  std::vector<Cell> cells;
  std::map<std::string, const Cell*> by_name;
  const auto all = Cells();
  // Names are entered in a pass of their own, so an item finds its outline whichever comes first.
  // The pointers stay valid because the list is const and outlives the map.
  for (const auto& c : all) by_name[c.name] = &c;
  for (const auto& c : all) {
    EXPECT_GE(c.x, 0) << c.name;
    EXPECT_GE(c.y, 0) << c.name;
    EXPECT_LE(c.x + c.w, kSheetW) << c.name;
    EXPECT_LE(c.y + c.h, kSheetH) << c.name;
    EXPECT_GT(c.w, 20) << c.name << " is too small to see";
    const std::string suffix = " item";
    if (c.name.size() > suffix.size() && c.name.ends_with(suffix)) {
      // Example: "x item" belongs to the cell "x". It must lie fully inside that cell, and the
      // continue keeps it out of the overlap check, which it would fail.
      const auto owner = by_name.find(c.name.substr(0, c.name.size() - suffix.size()));
      ASSERT_NE(owner, by_name.end()) << c.name;
      const Cell& o = *owner->second;
      EXPECT_TRUE(c.x >= o.x && c.y >= o.y && c.x + c.w <= o.x + o.w && c.y + c.h <= o.y + o.h) << c.name;
      continue;
    }
    cells.push_back(c);
  }
  for (size_t a = 0; a < cells.size(); ++a)
    for (size_t b = a + 1; b < cells.size(); ++b) {
      const Cell &p = cells[a], &q = cells[b];
      // One side clear of the other is enough. Touching edges are allowed: a cell from 0 to 100
      // and one from 100 to 200 are apart.
      const bool apart = p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
      EXPECT_TRUE(apart) << p.name << " overlaps " << q.name;
    }
}

TEST(GalleryTest, DrawsThroughTheEngine) {
  support::Harness::Options o;
  o.backend = support::Harness::Backend::OFFSCREEN;
  // The same size as the sheet, so cell coordinates can be used directly as pixel positions.
  o.width = 1080;
  o.height = 1920;
  support::Harness h(o);
  std::string error;
  auto scene = engine::Resources::TryLoadTemplate("scenes/gallery", &error);
  ASSERT_NE(scene, nullptr) << error;
  ASSERT_NE(scene->Instantiate(nullptr), nullptr);
  h.Step(2);
  // Sample the middle of two cells: the top face of the topsoil tile is warm earth, the
  // granite block grey.
  std::map<std::string, Cell> cells;
  for (const auto& c : Cells()) cells[c.sprite] = c;
  // Checked before sampling, because the lookup in centre would quietly add an empty cell for a
  // missing name and read the corner.
  ASSERT_TRUE(cells.count("art/tiles/1") && cells.count("art/tiles/18"));
  auto centre = [&](const std::string& s) {
    const Cell& c = cells[s];
    // Slightly above the middle: a cell at y 100 with height 100 is sampled at y 145.
    return h.Pixel(int(c.x + c.w / 2), int(c.y + c.h * 0.45f));
  };
  const engine::Color earth = centre("art/tiles/1"), granite = centre("art/tiles/18");
  EXPECT_GT(earth.r, earth.b + 0.2f) << "topsoil " << earth.r << " " << earth.g << " " << earth.b;
  EXPECT_NEAR(granite.r, granite.b, 0.12f) << "granite " << granite.r << " " << granite.g << " " << granite.b;
  // Black would also pass as grey above, so the granite must have some brightness too.
  EXPECT_GT(granite.r, 0.3f);
}

}  // namespace
