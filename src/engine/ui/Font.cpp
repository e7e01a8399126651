#include "engine/ui/Font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <tuple>

#include "engine/Log.h"

namespace engine {
namespace {

struct Fonts {
  std::mutex mutex;
  bool files_known[2] = {};
  std::string files[2];
  std::map<std::tuple<bool, int, int>, TTF_Font*> open;
  bool failed_logged = false;
};

Fonts& F() {
  static Fonts f;
  return f;
}

// The file fontconfig matches for the pattern, provided it really is of the family asked for
// (fontconfig always answers with something).
std::string Match(const char* pattern, const char* family) {
  if (!FcInit()) return {};
  std::string file;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (pat == nullptr) return {};
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* fam = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(fam), family) == 0)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

// Under f.mutex.
const std::string& FileLocked(Fonts& f, bool bold) {
  const int i = bold ? 1 : 0;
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

}  // namespace

const std::string& Font::File(bool bold) {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  return FileLocked(f, bold);
}

void Font::Preload() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  FileLocked(f, true);
  FileLocked(f, false);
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
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixel_size);
  if (font == nullptr) {
    if (!f.failed_logged && !file.empty()) Log::Error("cannot open font {}: {}", file, TTF_GetError());
    f.failed_logged = true;
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(font, outline);
  f.open.emplace(key, font);
  return font;
}

void Font::CloseAll() {
  Fonts& f = F();
  std::lock_guard lock(f.mutex);
  for (auto& [key, font] : f.open) TTF_CloseFont(font);
  f.open.clear();
}

}  // namespace engine
