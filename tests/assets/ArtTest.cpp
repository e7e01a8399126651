// Every SVG under assets/art must rasterise through SDL_image at any drawn size, use only
// what its SVG renderer draws, and every sprite a template names must exist.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = DELVORA_ASSETS_DIR;

// A file that can't be opened gives an empty string. That is neither valid JSON nor an SVG with a
// size, so the tests below fail on it instead of passing it over.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<fs::path> AllSvgs() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(kAssets / "art"))
    if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(e.path());
  // Directory iteration has no fixed order; sorting makes failures appear in the same order on
  // each run.
  std::sort(out.begin(), out.end());
  return out;
}

// Share of pixels with any coverage; 0 when the surface is missing.
double CoveredShare(SDL_Surface* s) {
  if (!s) return 0;
  // RGBA32 puts the bytes in the order R, G, B, A on any machine, so alpha is byte 3 of each
  // pixel. Rows are stepped by pitch, which may be larger than 4 * w.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return 0;
  long covered = 0;
  for (int y = 0; y < rgba->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) covered += row[4 * x + 3] > 0;
  }
  double share = double(covered) / (double(rgba->w) * rgba->h);
  SDL_FreeSurface(rgba);
  return share;
}

// A width or height of 0 lets SDL_image derive that side from the other, keeping the proportions.
// The caller frees the surface; null means the file could not be opened or drawn. The loader
// leaves the stream open, so it is closed here.
SDL_Surface* Rasterise(const fs::path& p, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

TEST(ArtTest, EverySvgRasterisesAtThreeSizes) {
  auto files = AllSvgs();
  // Guards against a wrong or nearly empty folder, where the loop would pass with little or
  // nothing checked.
  ASSERT_GT(files.size(), 200u);
  for (const auto& p : files) {
    // At 24 px a single covered pixel is enough. At 150 and 600 px more than 2 % must be covered:
    // over 7,200 pixels in a picture of 600 x 600.
    for (int width : {24, 150, 600}) {
      SDL_Surface* s = Rasterise(p, width, 0);
      ASSERT_NE(s, nullptr) << p << " at " << width << ": " << IMG_GetError();
      EXPECT_NEAR(s->w, width, 1) << p;  // SDL_image rounds the scaled size up
      EXPECT_GT(s->h, 0) << p;
      // Thin pieces (bars, rails) cover less, but nothing may come out empty.
      EXPECT_GT(CoveredShare(s), width == 24 ? 0.0 : 0.02) << p << " at " << width;
      SDL_FreeSurface(s);
    }
  }
}

TEST(ArtTest, SvgsUseOnlyWhatTheRendererDraws) {
  // The three attributes must stand in this order within the svg tag, with whole pixel sizes:
  // width="240px" height="240px" viewBox="0 0 240 240" matches, while a width of "12.5px" or a
  // viewBox placed first does not.
  const std::regex size_attr(R"re(<svg[^>]*\swidth="\d+px"[^>]*\sheight="\d+px"[^>]*\sviewBox="0 0 [\d.]+ [\d.]+")re");
  const std::regex ref(R"re(url\(#([A-Za-z0-9_]+)\))re");
  // Group 2 is the id, group 3 the attributes after it. The id must come first in the tag: a
  // gradient written otherwise is not collected, and references to it then fail as undefined.
  const std::regex gradient(R"re(<(linear|radial)Gradient id="([A-Za-z0-9_]+)"([^>]*)>)re");
  for (const auto& p : AllSvgs()) {
    std::string text = ReadFile(p);
    EXPECT_TRUE(std::regex_search(text, size_attr)) << p << ": needs px width/height and a viewBox";
    // A plain text search: a banned tag inside an XML comment counts too, and so does a longer tag
    // name with the same beginning.
    for (const char* banned : {"<text", "<use", "<filter", "<mask", "<clipPath", "<image", "<pattern"})
      EXPECT_EQ(text.find(banned), std::string::npos) << p << " uses " << banned;
    // Filled from the whole file before references are checked, so a shape may refer to a gradient
    // defined further down. Since it holds gradients alone, a url(#...) to anything else fails.
    std::set<std::string> defined;
    for (std::sregex_iterator it(text.begin(), text.end(), gradient), end; it != end; ++it) {
      defined.insert((*it)[2]);
      EXPECT_NE((*it)[3].str().find("gradientUnits=\"userSpaceOnUse\""), std::string::npos)
          << p << ": gradient " << (*it)[2] << " must be in user space";
    }
    for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it)
      EXPECT_TRUE(defined.count((*it)[1])) << p << " refers to undefined #" << (*it)[1];
  }
}

// Names are relative to assets/art and carry no extension. The list is kept by hand: a sprite
// added elsewhere is not checked by EveryNamedPieceExists until it is entered here.
std::vector<std::string> RequiredSprites() {
  std::vector<std::string> names;
  for (int k = 1; k <= 19; ++k) names.push_back("tiles/" + std::to_string(k));
  for (int n = 1; n <= 3; ++n) names.push_back("bg/bg_" + std::to_string(n));
  for (int id = 1001; id <= 1036; ++id) {
    names.push_back("items/" + std::to_string(id));
    // Each item has a second picture at its id plus 9000: 1001 pairs with 10001, 1036 with 10036.
    // GoldenFormsAreGold walks that second range.
    names.push_back("items/" + std::to_string(id + 9000));
  }
  for (const char* n : {"items/1", "items/2", "items/2_open", "items/101", "items/102", "items/103"}) names.push_back(n);
  for (int r = 1; r <= 5; ++r)
    for (const char* part : {"body", "head", "drill", "drill_side", "track", "arm_l", "arm_r", "full"})
      names.push_back("robots/hero" + std::to_string(r) + "/" + part);
  for (const char* n : {"boom", "break", "gold_change_1", "gold_change_2", "fish_icon", "LevelUp", "return1",
                        "returnup", "return2", "sprint", "dust_down", "dust_left", "dust_right"})
    names.push_back(std::string("fx/") + n);
  for (int i = 0; i <= 5; ++i) {
    names.push_back("fx/stone_particle_" + std::to_string(i));
    names.push_back("fx/dust_mat_" + std::to_string(i));
  }
  for (const char* n : {"panel_frame", "panel_small", "btn_primary", "btn_secondary", "btn_video", "btn_close",
                        "tab_on", "tab_off", "red_point", "badge_new", "focus_corner", "lock", "icon_coin", "icon_cash", "icon_oil",
                        "icon_cargo", "icon_golden_drill", "progress_back", "progress_fill", "title_logo",
                        "wheel_lottery", "wheel_turntable", "wheel_pointer", "crane_arm", "crane_left",
                        "crane_right", "card_frame", "card_frame_gold", "chest", "chest_open", "star",
                        "arrow_left", "arrow_right", "toggle_on", "toggle_off", "icon_sound", "icon_vibrate"})
    names.push_back(std::string("ui/") + n);
  return names;
}

// An SVG is required here; a PNG of the same name does not count, unlike in
// EveryTemplateSpriteExists.
TEST(ArtTest, EveryNamedPieceExists) {
  for (const auto& n : RequiredSprites())
    EXPECT_TRUE(fs::exists(kAssets / "art" / (n + ".svg"))) << n;
}

TEST(ArtTest, GoldenFormsAreGold) {
  // The rare form must read as gold: its average colour is warm and bright.
  for (int id = 10001; id <= 10036; ++id) {
    SDL_Surface* s = Rasterise(kAssets / "art/items" / (std::to_string(id) + ".svg"), 64, 64);
    ASSERT_NE(s, nullptr) << id;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < rgba->h; ++y) {
      const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
      for (int x = 0; x < rgba->w; ++x) {
        // Colours are weighted by alpha, so transparent pixels add nothing and a pixel with alpha
        // 51 counts as 0.2 of an opaque one. Dividing by the summed weight gives the average
        // colour of the paint alone.
        double w = row[4 * x + 3] / 255.0;
        r += row[4 * x] * w, g += row[4 * x + 1] * w, b += row[4 * x + 2] * w, a += w;
      }
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    // With no paint at all the averages below would divide by zero.
    ASSERT_GT(a, 0) << id;
    // Margins on the 0 to 255 scale. An average of 230, 180, 60 passes, as 230 > 110 and 180 > 80;
    // an even grey fails both checks.
    EXPECT_GT(r / a, b / a + 50) << id;
    EXPECT_GT(g / a, b / a + 20) << id;
  }
}

TEST(ArtTest, SplashImageLoads) {
  SDL_Surface* s = IMG_Load((kAssets / "title_logo.png").string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_GE(s->w, 540);
  EXPECT_GT(s->h, s->w);  // portrait
  // Any alpha above zero counts as covered, so this rules out clear margins but not faint ones.
  EXPECT_GT(CoveredShare(s), 0.99);
  SDL_FreeSurface(s);
}

// Walks objects and arrays to any depth, so a sprite named in a nested child is found too. A
// "sprite" key that holds no string is walked like any other value. Duplicates are kept; they
// merely repeat a check.
void CollectSprites(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "sprite" && it.value().is_string()) out.push_back(it.value().get<std::string>());
      else CollectSprites(it.value(), out);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) CollectSprites(v, out);
  }
}

TEST(ArtTest, EveryTemplateSpriteExists) {
  for (const auto& e : fs::recursive_directory_iterator(kAssets)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, and the
    // assertion can name the file.
    auto j = nlohmann::json::parse(ReadFile(e.path()), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << e.path() << " is not valid JSON";
    std::vector<std::string> sprites;
    CollectSprites(j, sprites);
    // Template names start at the assets root, so they include "art/" where RequiredSprites leaves
    // it out. An empty name passes as no sprite.
    for (const auto& s : sprites)
      EXPECT_TRUE(s.empty() || fs::exists(kAssets / (s + ".svg")) || fs::exists(kAssets / (s + ".png")))
          << e.path() << " names missing sprite " << s;
  }
}

// Alpha of an RGBA32 surface at (x, y); 0 outside it.
int AlphaAt(SDL_Surface* s, int x, int y) {
  // The outline test relies on this: its outer 20 pixels ask for places beyond the picture, which
  // must read as transparent.
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  return static_cast<const Uint8*>(s->pixels)[y * s->pitch + 4 * x + 3];
}

// The caller owns the result. The first surface is freed even when the conversion fails, which
// gives null.
SDL_Surface* RasteriseRgba(const fs::path& p, int w, int h) {
  SDL_Surface* s = Rasterise(p, w, h);
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return rgba;
}

// The depth tint goes on the root's picture: for items a white outline one order below the
// picture in the child "item", covering the picture with a ring to spare. Garbage, the cash item
// and the box keep their colour, so they have none.
TEST(ArtTest, ItemOutlinesSitUnderTheirItemsAndFollowTheirShape) {
  int checked = 0;
  for (const char* folder : {"normal_item", "rare_item"}) {
    for (const auto& e : fs::directory_iterator(kAssets / folder)) {
      if (e.path().extension() != ".json") continue;
      const auto j = nlohmann::json::parse(ReadFile(e.path()), nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << e.path();
      // The paths below are built from the template's own name, not its file name, so the two
      // pictures must be named after that field.
      const std::string id = j.value("name", "");
      ASSERT_FALSE(j["components"].empty()) << id << " has no outline on its root";
      const auto& outline = j["components"][0];
      EXPECT_EQ(outline.value("type", ""), "SpriteRenderer") << id;
      EXPECT_EQ(outline.value("sprite", ""), "art/items/outline/" + id) << id;
      const auto& item = j["children"][0];
      ASSERT_EQ(item.value("name", ""), "item") << id;
      // With the picture at order 5 the outline must be at 4. A missing order counts as 0, so the
      // outline then needs -1.
      EXPECT_EQ(outline.value("sortingOrder", 0), item["components"][0].value("sortingOrder", 0) - 1) << id;

      // At file size the outline (280 px) is centred on the picture (240 px).
      SDL_Surface* pic = RasteriseRgba(kAssets / "art/items" / (id + ".svg"), 240, 240);
      SDL_Surface* out = RasteriseRgba(kAssets / "art/items/outline" / (id + ".svg"), 280, 280);
      ASSERT_TRUE(pic && out) << id;
      long solid = 0, uncovered = 0, ring = 0;
      for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 280; ++x) {
          // The outline is 40 px larger, 20 on each side, so its pixel (20, 20) lies under the
          // picture's (0, 0) and (259, 259) under (239, 239).
          const int a = AlphaAt(pic, x - 20, y - 20), o = AlphaAt(out, x, y);
          // Solid paint is opaque; glows and halos fade out and need no outline under them.
          if (a > 240) ++solid, uncovered += o < 200;
          // A ring pixel has strong outline where the picture is faint or absent. Picture alpha
          // from 100 to 240 counts neither as ring nor as solid, which leaves soft edges out of
          // both totals.
          if (a < 100 && o > 200) ++ring;
        }
      SDL_FreeSurface(pic);
      SDL_FreeSurface(out);
      ASSERT_GT(solid, 0) << id;
      // Integer division allows about half a percent: with 20,000 solid pixels at most 100 may be
      // bare. The + 1 keeps the limit above zero for a tiny picture. The ring must then exceed
      // 1,000.
      EXPECT_LT(uncovered, solid / 200 + 1) << id << ": the outline leaves parts of the picture bare";
      EXPECT_GT(ring, solid / 20) << id << ": no ring shows around the picture";
      ++checked;
    }
  }
  // 36 items from 1001 and 36 from 10001, as in RequiredSprites. An empty folder or a lost
  // template would otherwise go unnoticed, and adding an item means raising this number.
  EXPECT_EQ(checked, 72);
  for (const char* t : {"Garbage/101", "Garbage/102", "Garbage/103", "Prefabs/2"}) {
    const auto j = nlohmann::json::parse(ReadFile(kAssets / (std::string(t) + ".json")), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << t;
    EXPECT_TRUE(j["components"].empty()) << t << " keeps its colour: no picture on its root";
  }
}

}  // namespace
