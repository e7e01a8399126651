#pragma once

#include <memory>
#include <string>

#include "framework/HostObject.h"
#include "services/AnalyticsClient.h"
#include "services/AttributionClient.h"

// The Android host as the game sees it: the activity with its advertising plug-in, plug-in objects
// made by class name, the share chooser, the browser and the two outside clients. Its callbacks
// come back as messages by node name through the engine's queue, on the main thread.
class AndroidHost {
 public:
  virtual ~AndroidHost() = default;

  // The current activity; throws when there is none.
  virtual std::shared_ptr<Pebblekit::HostObject> CurrentActivity() = 0;
  // A new instance of a plug-in class ("Tools").
  virtual std::shared_ptr<Pebblekit::HostObject> NewPluginObject(const std::string& class_name) = 0;
  // A text/plain send intent wrapped in a chooser with this title.
  virtual void StartChooser(const std::string& text, const std::string& title) = 0;
  virtual void OpenURL(const std::string& url) = 0;
  virtual AnalyticsClient& Analytics() = 0;
  virtual AttributionClient& Attribution() = 0;

  // The host the game talks to; null until the program's start-up installs one.
  static AndroidHost* Current();
  static void Install(std::shared_ptr<AndroidHost> host);
};
