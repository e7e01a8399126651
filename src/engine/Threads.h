#pragma once

namespace engine {

// False in the browser build made for pages without cross-origin isolation: there no thread
// can start, and the work meant for one runs on the calling thread instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

}  // namespace engine
