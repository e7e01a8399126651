// Rasterises the application icon's SVG into the hicolor theme's PNG sizes:
// icongen ICON.svg OUT_DIR SIZE... writes OUT_DIR/<size>x<size>/apps/<name>.png.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Sizes are handled one after another, so a failure leaves the files already written in place.
// Exit code 2 means bad arguments, 1 a failed read or write.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icongen ICON.svg OUT_DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path svg = argv[1], out = argv[2];
  const std::string name = svg.stem().string();
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    // atoi gives 0 for text that is not a number, so this catches it along with negative sizes.
    if (size <= 0) {
      std::fprintf(stderr, "icongen: bad size \"%s\"\n", argv[i]);
      return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
    if (rw) SDL_RWclose(rw);
    // A drawing that is not square can come back smaller on one side, and the theme folder
    // promises exact dimensions.
    if (s == nullptr || s->w != size || s->h != size) {
      std::fprintf(stderr, "icongen: cannot rasterise %s at %d: %s\n", svg.c_str(), size, IMG_GetError());
      return 1;
    }
    const std::string sz = std::to_string(size);
    const std::filesystem::path dir = out / (sz + "x" + sz) / "apps";
    std::filesystem::create_directories(dir);
    // The result is kept so the surface is freed on both paths.
    const bool ok = IMG_SavePNG(s, (dir / (name + ".png")).c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) {
      std::fprintf(stderr, "icongen: cannot write %s: %s\n", dir.c_str(), IMG_GetError());
      return 1;
    }
  }
  return 0;
}
