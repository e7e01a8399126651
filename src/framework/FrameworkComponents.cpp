/*
 * Binds the strings "UICenter" and "PanelBase" to their C++ types, so the component registry knows
 * them by name.
 */
#include "framework/FrameworkComponents.h"

#include "engine/ComponentRegistry.h"
#include "framework/PanelBase.h"
#include "framework/UICenter.h"

namespace Pebblekit {

void RegisterFrameworkComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<UICenter>("UICenter");
  ComponentRegistry::Register<PanelBase>("PanelBase");
}

}  // namespace Pebblekit
