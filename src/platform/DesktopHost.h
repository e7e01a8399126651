#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/AdsNetwork.h"
#include "platform/AnalyticsFile.h"
#include "platform/DesktopAttribution.h"
#include "services/AndroidHost.h"

struct SDL_Window;
namespace engine {
class App;
}

// The Android host on the desktop: the ads network behind the activity, the tools plug-in,
// the analytics file, the attribution client, share to the clipboard and the system browser.
class DesktopHost : public AndroidHost {
 public:
  struct Options {
    AdsNetwork::Mode ads = AdsNetwork::Mode::INTERACTIVE;
    std::string install_source = "organic";
    std::filesystem::path data_dir;
    // The window's owner; null (tests) or windowless (headless): no shake, no clipboard, and
    // addresses are logged instead of opened.
    engine::App* app = nullptr;
    // The shell's gamepad rumble, given the vibration's time in ms; none: only the window shakes.
    std::function<void(int ms)> rumble;
  };

  explicit DesktopHost(Options options);

  std::shared_ptr<Pebblekit::HostObject> CurrentActivity() override { return ads_; }
  std::shared_ptr<Pebblekit::HostObject> NewPluginObject(const std::string& class_name) override;
  // Puts the text on the clipboard and says so in a toast.
  void StartChooser(const std::string& text, const std::string& title) override;
  void OpenURL(const std::string& url) override;
  AnalyticsClient& Analytics() override { return analytics_; }
  AttributionClient& Attribution() override { return attribution_; }

  AdsNetwork& ads() { return *ads_; }
  const std::string& lastShared() const { return last_shared_; }
  const std::string& lastUrl() const { return last_url_; }

 private:
  Options options_;
  std::shared_ptr<AdsNetwork> ads_;
  AnalyticsFile analytics_;
  DesktopAttribution attribution_;
  std::string last_shared_;
  std::string last_url_;

  SDL_Window* window() const;
};
