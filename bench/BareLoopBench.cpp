// The baseline of the windowed frame benchmark: a bare SDL2 loop on the same renderer as the
// game (accelerated with vsync when there is one), paced by the same pacer, drawing a number of
// full-window blended 512x512 textures per frame. Writes the same figures as --frame-stats.
//
//   BareLoopBench WxH LAYERS FRAMES OUT.json
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "engine/FramePacer.h"
#include "engine/FrameStats.h"
#include "engine/ProcessMemory.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s WxH LAYERS FRAMES OUT.json\n", argv[0]);
    return 2;
  }
  int w = 0, h = 0;
  if (std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
  const int layers = std::atoi(argv[2]), frames = std::atoi(argv[3]);
  const Uint64 t0 = SDL_GetPerformanceCounter();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (r == nullptr) return 1;
  // The game's renderer finishes its drawing before the pacer's wait; so does the baseline.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  void (*gl_finish)() = nullptr;
  if (info.name && std::strncmp(info.name, "opengl", 6) == 0)
    gl_finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  std::vector<SDL_Texture*> tex;
  for (int i = 0; i < 3; ++i) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
            (Uint32(128 + (x + y + i * 40) % 128) << 24) | Uint32((x * 7 + i * 90) & 255) << 16 | Uint32(y & 255) << 8;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    tex.push_back(t);
  }
  engine::FrameStats stats;
  const double freq = double(SDL_GetPerformanceFrequency());
  double first_ms = 0;
  Uint64 last = 0;
  // The game's pacer, so the two loops wait the same way.
  engine::FramePacer pacer(1.0 / 60.0);
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(r, 20, 30, 40, 255);
    SDL_RenderClear(r);
    for (int l = 0; l < layers; ++l) SDL_RenderCopy(r, tex[l % tex.size()], nullptr, nullptr);
    SDL_RenderFlush(r);
    if (gl_finish) gl_finish();
    pacer.Wait();
    SDL_RenderPresent(r);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (last == 0) first_ms = double(now - t0) * 1000.0 / freq;
    else stats.Add(double(now - last) * 1000.0 / freq);
    last = now;
  }
  // The memory baseline: what a window on this renderer holds with nothing of the game in it.
  engine::FrameStats::Extra extra;
  extra.rss_exit_mb = engine::ProcessMemory::RssMb();
  extra.rss_peak_mb = engine::ProcessMemory::PeakRssMb();
  const bool ok = engine::FrameStats::WriteJson(argv[4], stats.Summarise(), first_ms, 0, {}, extra);
  for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return ok ? 0 : 1;
}
