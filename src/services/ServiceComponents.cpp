/*
 * Lets templates name the three device service components by string, by entering each type in the
 * component registry under its class name.
 */
#include "services/ServiceComponents.h"

#include "engine/ComponentRegistry.h"
#include "services/LoadingAd.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"

void RegisterServiceComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<SDKManager>("SDKManager");
  ComponentRegistry::Register<LoadingAd>("LoadingAd");
  ComponentRegistry::Register<MediaManager>("MediaManager");
}
