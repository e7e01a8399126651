#pragma once

#include <string>

#include "engine/Component.h"
#include "framework/HostObject.h"

// Base of the components that call the host's activity by method name.
class CallAndroidBase : public engine::Component {
 public:
  // Calls method on the current activity; a failure (no host, no activity, the call itself) is thrown.
  void CallActivity(const std::string& method, const Pebblekit::HostArgs& args = {});
  // The share chooser with the text, titled "Share"; a failure is logged.
  static void ShareText(const std::string& text);
  // Opens a web address in the system browser; a failure is logged.
  static void OpenURL(const std::string& url);
};
