/*
 * Forwards named calls to a plug-in object obtained from a shared factory, turning standard
 * exceptions into log entries; SetFactory must run before an instance is constructed, as the
 * object is requested only then.
 */
#include "framework/AndroidTools.h"

#include <stdexcept>

#include "engine/Log.h"

namespace Pebblekit {
namespace {

// A local static is built on first use, so the factory can be set even during static
// initialisation.
AndroidTools::Factory& CurrentFactory() {
  static AndroidTools::Factory factory;
  return factory;
}

}  // namespace

void AndroidTools::SetFactory(Factory factory) { CurrentFactory() = std::move(factory); }

AndroidTools::AndroidTools() {
  try {
    if (!CurrentFactory()) throw std::runtime_error("no host to make the tools plug-in");
    tools_ = CurrentFactory()("Tools");
    if (tools_ == nullptr) throw std::runtime_error("the host has no tools plug-in");
  } catch (const std::exception& e) {
    engine::Log::Error("AndroidTools: {}", e.what());
    // Leaves tools_ null, so every later call logs an error and does nothing else.
    return;
  }
  CallAndroid("OnInit");
}

void AndroidTools::CallAndroid(const std::string& method, const HostArgs& data) {
  try {
    if (tools_ == nullptr) throw std::runtime_error("no tools plug-in for " + method);
    tools_->Call(method, data);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

void AndroidTools::ShowSplash(const std::string& p_name) { CallAndroid("ShowSplash", {std::any(p_name)}); }
void AndroidTools::HideSplash() { CallAndroid("HideSplash"); }
// std::any returns a value only as its exact stored type, so the cast fixes that type.
void AndroidTools::Shake(int time) { CallAndroid("Shake", {std::any(static_cast<int32_t>(time))}); }

}  // namespace Pebblekit
