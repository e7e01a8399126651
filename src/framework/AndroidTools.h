#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/HostObject.h"

namespace Pebblekit {

// The host's tools plug-in: splash image and vibration. Each user makes its own instance,
// and each instance initialises its own plug-in object. Failures are logged, never thrown.
class AndroidTools {
 public:
  // Makes the plug-in object of class "Tools" and calls its "OnInit".
  AndroidTools();

  void CallAndroid(const std::string& method, const HostArgs& data = {});
  void ShowSplash(const std::string& p_name);
  void HideSplash();
  void Shake(int time);

  // How plug-in objects are made (wired by the program's start-up; none: every call logs a failure).
  using Factory = std::function<std::shared_ptr<HostObject>(const std::string& class_name)>;
  static void SetFactory(Factory factory);

 private:
  std::shared_ptr<HostObject> tools_;
};

}  // namespace Pebblekit
