#pragma once

union SDL_Event;
struct SDL_Window;

namespace engine {

class App;
class Renderer;

// Where and how large a window opens. x and y are SDL window positions (centred by default).
struct WindowRect {
  int x, y, width, height;
};

// What the shell running an App adds to its window and loop (the desktop's window placement,
// gamepads and frame overlay; a page's events in the browser). The shell's start-up sets one
// before Init; an App without one runs the game alone.
class AppShell {
 public:
  virtual ~AppShell() = default;
  // Init, once SDL is up and before the window or the renderer exists.
  virtual void Started(App& app) {}
  // Init, before the window opens: the shell may move or fit the rect it is given.
  virtual void PlaceWindow(WindowRect& rect) {}
  // Init, right after the window opened.
  virtual void WindowOpened(App& app, SDL_Window* window) {}
  // Leaving fullscreen: the windowed size (and place, if known) to go back to; false when the
  // shell keeps none and the window manager's is taken.
  virtual bool WindowedRect(WindowRect& rect, bool& placed) const { return false; }
  // Every event the loop pumps (or a test feeds), after the App and the input took it.
  virtual void HandleEvent(App& app, const SDL_Event& e) {}
  // Over each finished frame just before it is presented, and over a screenshot.
  virtual void DrawOver(App& app, Renderer& r) {}
  // The App is closing: the world and audio are gone, the window is still open.
  virtual void Closing(App& app) {}
};

}  // namespace engine
