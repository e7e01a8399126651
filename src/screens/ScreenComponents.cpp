#include "screens/ScreenComponents.h"

#include "engine/ComponentRegistry.h"
#include "screens/GamePanel.h"
#include "screens/LogoPanel.h"
#include "screens/StartPanel.h"
#include "screens/Teach_1.h"

void RegisterScreenComponents() {
  engine::ComponentRegistry::Register<LogoPanel>("LogoPanel");
  engine::ComponentRegistry::Register<GamePanel>("GamePanel");
  engine::ComponentRegistry::Register<StartPanel>("StartPanel");
  engine::ComponentRegistry::Register<Teach_1>("Teach_1");
}
