/*
 * Finds the UI and CJK font files, opens them on demand and keeps them open by size and outline,
 * the UI ones by weight too. Get opens a primary font; FallbackFor then uses the size recorded for
 * that font to open the matching CJK one. Undrawn and NoteDrawn work on a set of rendered
 * characters kept per font. The state sits in one Fonts object behind one mutex, and helpers
 * ending in Locked expect the caller to hold it.
 */
#include "engine/ui/Font.h"

#include <SDL_ttf.h>
#include <strings.h>
#ifdef __EMSCRIPTEN__
#include <sys/stat.h>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <map>
#include <set>
#include <mutex>
#include <tuple>

#include "engine/FrameProfile.h"
#include "engine/Log.h"
#include "engine/ui/TextRuns.h"

namespace engine {
namespace {

// sizes and drawn are keyed by font address, so their entries must go when the fonts are closed: a
// later font could get the same address.
struct Fonts {
  std::mutex mutex;
  bool files_known[2] = {};
  std::string files[2];
  std::map<std::tuple<bool, int, int>, TTF_Font*> open;
  // Reverse of open, and the fallback font opened for each (size, outline).
  std::map<TTF_Font*, std::pair<int, int>> sizes;
  // Weight is not part of the key: bold and regular at 32 px share one CJK font. A null value
  // records a failed attempt.
  std::map<std::pair<int, int>, TTF_Font*> fallbacks;
  bool fallback_known = false;
  std::string fallback_file;
  bool failed_logged = false;
  // What each font has drawn (see Font::NoteDrawn).
  std::map<TTF_Font*, std::set<uint32_t>> drawn;
  int64_t first_drawn = 0;
  int64_t opened = 0;
};

Fonts& F() {
  static Fonts f;
  return f;
}

#ifdef __EMSCRIPTEN__
// The browser has no fontconfig: the site packs the few fonts there are under kBrowserFontDir.
std::string Match(const char* pattern, const char* family) {
  static const std::map<std::string, const char*> files = {
      {"Comfortaa", "Comfortaa-Regular.ttf"},      {"Comfortaa:bold", "Comfortaa-Bold.ttf"},
      {"DejaVu Sans", "DejaVuSans.ttf"},           {"DejaVu Sans:bold", "DejaVuSans-Bold.ttf"},
      {"WenQuanYi Micro Hei", "wqy-microhei.ttc"},
  };
  // The key is the whole pattern, weight included; family goes unused here. A name outside the
  // table gives an empty string, and so does a file that isn't there yet.
  const auto it = files.find(pattern);
  if (it == files.end()) return {};
  std::string file = std::string(Font::kBrowserFontDir) + "/" + it->second;
  struct stat st {};
  return stat(file.c_str(), &st) == 0 ? file : std::string();
}
#else
// The file fontconfig matches for the pattern, provided it really is of the family asked for
// (fontconfig always answers with something).
std::string Match(const char* pattern, const char* family) {
  if (!FcInit()) return {};
  std::string file;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (pat == nullptr) return {};
  // fontconfig needs both substitutions on the pattern before FcFontMatch.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* fam = nullptr;
    FcChar8* path = nullptr;
    // The strings belong to match, so the path is copied before that pattern is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(fam), family) == 0)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}
#endif

// Under f.mutex.
const std::string& FileLocked(Fonts& f, bool bold) {
  const int i = bold ? 1 : 0;
  // Marked known before the search, so an empty result is remembered and its error logged once.
  if (!f.files_known[i]) {
    f.files_known[i] = true;
    f.files[i] = Match(bold ? "Comfortaa:bold" : "Comfortaa", "Comfortaa");
    if (f.files[i].empty()) f.files[i] = Match(bold ? "DejaVu Sans:bold" : "DejaVu Sans", "DejaVu Sans");
    if (f.files[i].empty())
      Log::Error("no UI font found: install fonts-comfortaa or fonts-dejavu-core");
    else
      Log::Info("UI font ({}): {}", bold ? "bold" : "regular", f.files[i]);
  }
  return f.files[i];
}

const std::string& FallbackLocked(Fonts& f) {
  if (!f.fallback_known) {
    f.fallback_known = true;
    f.fallback_file = Match("WenQuanYi Micro Hei", "WenQuanYi Micro Hei");
    if (f.fallback_file.empty()) f.fallback_file = Match("Noto Sans CJK SC", "Noto Sans CJK SC");
    if (f.fallback_file.empty())
#ifdef __EMSCRIPTEN__
      Log::Info("no CJK font yet: the page fetches it when Chinese is chosen");
#else
      Log::Info("no CJK font found (fonts-wqy-microhei): Chinese text shows as boxes");
#endif
    else
      Log::Info("CJK font: {}", f.fallback_file);
  }
  return f.fallback_file;
}

}  // namespace

const std::string& Font::FallbackFile() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  return FallbackLocked(f);
}

TTF_Font* Font::FallbackFor(TTF_Font* primary) {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  // Lists only fonts opened by Get; a null or a CJK font gets nullptr.
  const auto size = f.sizes.find(primary);
  if (size == f.sizes.end()) return nullptr;
  if (auto it = f.fallbacks.find(size->second); it != f.fallbacks.end()) return it->second;
  const std::string& file = FallbackLocked(f);
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size->second.first);
  if (font && size->second.second > 0) TTF_SetFontOutline(font, size->second.second);
  // A failure is remembered too, so a missing file is looked for once.
  f.fallbacks.emplace(size->second, font);
  return font;
}

void Font::ForgetMissingFallback() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  // Once a file was found there is nothing to forget. Otherwise the null entries must go as well,
  // or FallbackFor would keep returning them without a new search.
  if (!f.fallback_file.empty()) return;
  f.fallback_known = false;
  std::erase_if(f.fallbacks, [](const auto& kv) { return kv.second == nullptr; });
}

const std::string& Font::File(bool bold) {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  return FileLocked(f, bold);
}

// Uses the Locked helpers because the mutex isn't recursive: calling File here would lock it
// twice. Opens no font.
void Font::Preload() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  FileLocked(f, true);
  FileLocked(f, false);
  FallbackLocked(f);
}

TTF_Font* Font::Get(bool bold, int pixel_size, int outline) {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  const auto key = std::make_tuple(bold, pixel_size, outline);
  if (auto it = f.open.find(key); it != f.open.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (!f.failed_logged) Log::Error("TTF_Init failed: {}", TTF_GetError());
    f.failed_logged = true;
    return nullptr;
  }
  const std::string& file = FileLocked(f, bold);
  const std::string name = std::to_string(pixel_size) + " px" + (outline > 0 ? " outline " + std::to_string(outline) : "");
  FrameProfile::Scope timing(FrameProfile::FONT_OPEN, name);
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixel_size);
  // Failures aren't stored in open, so a later call tries again, though failed_logged keeps it
  // silent. FileLocked has already reported an empty file name.
  if (font == nullptr) {
    if (!f.failed_logged && !file.empty()) Log::Error("cannot open font {}: {}", file, TTF_GetError());
    f.failed_logged = true;
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(font, outline);
  ++f.opened;
  f.open.emplace(key, font);
  f.sizes.emplace(font, std::make_pair(pixel_size, outline));
  return font;
}

// Pointers handed out earlier are dead after this. The UI file names and both counters stay, so
// the next Get opens fonts again without a new search.
void Font::CloseAll() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  for (auto& [key, font] : f.open) TTF_CloseFont(font);
  f.open.clear();
  for (auto& [key, font] : f.fallbacks)
    if (font) TTF_CloseFont(font);
  f.fallbacks.clear();
  f.sizes.clear();
  f.drawn.clear();
}

// With a already drawn, "abba c" gives "bc": a is known, the second b is in seen, and spaces and
// newlines are left out.
std::string Font::Undrawn(TTF_Font* font, const std::string& text) {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  const auto it = f.drawn.find(font);
  std::set<uint32_t> seen;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const uint32_t cp = TextRuns::Decode(text, i);
    if (cp == ' ' || cp == '\n' || (it != f.drawn.end() && it->second.count(cp)) || !seen.insert(cp).second) continue;
    out.append(text, start, i - start);
  }
  return out;
}

// Counts per font, so a new character drawn through a fill and an outline font adds two to
// first_drawn. A null font is accepted, so a caller can pass an outline font it may not have.
int Font::NoteDrawn(TTF_Font* font, const std::string& text) {
  if (font == nullptr) return 0;
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  std::set<uint32_t>& drawn = f.drawn[font];
  int added = 0;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = TextRuns::Decode(text, i);
    if (cp != ' ' && cp != '\n' && drawn.insert(cp).second) ++added;
  }
  f.first_drawn += added;
  return added;
}

int64_t Font::FirstDrawnCount() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  return f.first_drawn;
}

// Counts the fonts Get opened; CJK ones aren't included.
int64_t Font::OpenCount() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  return f.opened;
}

}  // namespace engine
