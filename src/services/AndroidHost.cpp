/*
 * Holds the installed host in one function-local static and ties the tools factory to it:
 * installing a host sets the factory, installing null removes it.
 */
#include "services/AndroidHost.h"

#include "framework/AndroidTools.h"

namespace {

std::shared_ptr<AndroidHost>& Installed() {
  static std::shared_ptr<AndroidHost> host;
  return host;
}

}  // namespace

AndroidHost* AndroidHost::Current() { return Installed().get(); }

void AndroidHost::Install(std::shared_ptr<AndroidHost> host) {
  Installed() = std::move(host);
  // The tools plug-in of the framework is made by the same host.
  if (Installed()) {
    // The factory looks up Current() at each call instead of capturing the host, so it does not
    // keep a replaced host alive.
    Pebblekit::AndroidTools::SetFactory([](const std::string& class_name) -> std::shared_ptr<Pebblekit::HostObject> {
      AndroidHost* h = AndroidHost::Current();
      return h ? h->NewPluginObject(class_name) : nullptr;
    });
  } else {
    Pebblekit::AndroidTools::SetFactory(nullptr);
  }
}
