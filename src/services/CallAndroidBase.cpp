/*
 * Forwards requests to the installed host and turns a missing host into an exception, so one catch
 * covers both that and a failure inside the host. CallActivity lets the exception through to its
 * caller, while sharing and opening an address end in a log line.
 */
#include "services/CallAndroidBase.h"

#include <stdexcept>

#include "engine/Log.h"
#include "services/AndroidHost.h"

namespace {

AndroidHost& Host() {
  AndroidHost* h = AndroidHost::Current();
  if (h == nullptr) throw std::runtime_error("no Android host");
  return *h;
}

}  // namespace

void CallAndroidBase::CallActivity(const std::string& method, const Pebblekit::HostArgs& args) {
  auto activity = Host().CurrentActivity();
  if (activity == nullptr) throw std::runtime_error("no current activity");
  activity->Call(method, args);
}

void CallAndroidBase::ShareText(const std::string& text) {
  try {
    Host().StartChooser(text, "Share");
  } catch (const std::exception& e) {
    engine::Log::Error("share failed: {}", e.what());
  }
}

void CallAndroidBase::OpenURL(const std::string& url) {
  try {
    Host().OpenURL(url);
  } catch (const std::exception& e) {
    engine::Log::Error("open url failed: {}", e.what());
  }
}
