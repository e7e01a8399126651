#include "screens/ScreenComponents.h"

#include "engine/ComponentRegistry.h"
#include "screens/GamePanel.h"
#include "screens/LogoPanel.h"

void RegisterScreenComponents() {
  engine::ComponentRegistry::Register<LogoPanel>("LogoPanel");
  engine::ComponentRegistry::Register<GamePanel>("GamePanel");
}
