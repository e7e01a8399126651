// The baseline for bench/web: the least an SDL2 page of the game's kind does each frame, three
// window-sized blended layers drawn with the same renderer, built with the same emscripten and
// static SDL2 as the game.
#include <SDL.h>
#include <emscripten.h>
#include <stdio.h>

enum { kLayers = 3 };

static SDL_Window* window;
static SDL_Renderer* renderer;
static SDL_Texture* layers[kLayers];
static int tex_w, tex_h;
static unsigned frame;

static void make_layers(int w, int h) {
  for (int i = 0; i < kLayers; ++i) {
    if (layers[i]) SDL_DestroyTexture(layers[i]);
    layers[i] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_SetTextureBlendMode(layers[i], SDL_BLENDMODE_BLEND);
    Uint32* px = SDL_malloc((size_t)w * h * 4);
    if (!px) return;
    // Half-transparent stripes, a different pitch per layer, so every layer costs a blend.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Uint32 c = ((x / (8 + 4 * i) + y / (8 + 4 * i)) & 1) ? 0x80u : 0x40u;
        px[(size_t)y * w + x] = (c << 24) | ((0x40u * (i + 1)) << (8 * i));
      }
    SDL_UpdateTexture(layers[i], NULL, px, w * 4);
    SDL_free(px);
  }
  tex_w = w;
  tex_h = h;
}

static void step(void) {
  int w = 0, h = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_GetRendererOutputSize(renderer, &w, &h);
  if (w != tex_w || h != tex_h) make_layers(w, h);
  SDL_SetRenderDrawColor(renderer, 0x5b, 0x35, 0x19, 0xff);
  SDL_RenderClear(renderer);
  for (int i = 0; i < kLayers; ++i) {
    const SDL_Rect dst = {(int)((frame * (i + 1)) % 16) - 8, 0, w, h};
    SDL_RenderCopy(renderer, layers[i], NULL, &dst);
  }
  SDL_RenderPresent(renderer);
  if (frame++ == 0) printf("bare: first frame %dx%d\n", w, h);
}

int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
  if (!renderer) {
    fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  emscripten_set_main_loop(step, 0, 1);
  return 0;
}
