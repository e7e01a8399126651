#pragma once

// libc++ 13 (the browser build's) has the coroutine types only under std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine
#else
#include <experimental/coroutine>
namespace engine {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine
#endif
