#include "screens/ScreenComponents.h"

#include "engine/ComponentRegistry.h"
#include "screens/LogoPanel.h"

void RegisterScreenComponents() { engine::ComponentRegistry::Register<LogoPanel>("LogoPanel"); }
