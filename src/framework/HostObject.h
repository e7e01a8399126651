#pragma once

#include <any>
#include <string>
#include <vector>

namespace Pebblekit {

// Boxed arguments of a call into the host.
using HostArgs = std::vector<std::any>;

// An object living in the host (an activity, a plug-in instance) that takes calls by method name.
// A call that fails throws; the caller decides whether to log it or pass it on.
class HostObject {
 public:
  virtual ~HostObject() = default;
  virtual void Call(const std::string& method, const HostArgs& args) = 0;
};

}  // namespace Pebblekit
