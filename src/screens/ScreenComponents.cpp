/*
 * Ties each screen component class to the name under which the component registry knows it, with
 * one Register call per type in a single function.
 */
#include "screens/ScreenComponents.h"

#include "engine/ComponentRegistry.h"
#include "screens/AccessPanel.h"
#include "screens/ClipRect.h"
#include "screens/CollectionPanel.h"
#include "screens/DollarPanel.h"
#include "screens/EvaluationPanel.h"
#include "screens/GamePanel.h"
#include "screens/GetDollarPanel.h"
#include "screens/LogoPanel.h"
#include "screens/NewFishPanel.h"
#include "screens/OptionPanel.h"
#include "screens/ShopPanel.h"
#include "screens/StartPanel.h"
#include "screens/StatsPanel.h"
#include "screens/Teach_1.h"
#include "screens/TreasureChestPanel.h"
#include "screens/TurntablePanel.h"
#include "screens/WordText.h"

void RegisterScreenComponents() {
  // The compiler checks the class but not the quoted name, so a misspelt name still builds and
  // shows up only when something looks it up.
  engine::ComponentRegistry::Register<LogoPanel>("LogoPanel");
  engine::ComponentRegistry::Register<GamePanel>("GamePanel");
  engine::ComponentRegistry::Register<StartPanel>("StartPanel");
  engine::ComponentRegistry::Register<Teach_1>("Teach_1");
  engine::ComponentRegistry::Register<TreasureChestPanel>("TreasureChestPanel");
  engine::ComponentRegistry::Register<DollarPanel>("DollarPanel");
  engine::ComponentRegistry::Register<GetDollarPanel>("GetDollarPanel");
  engine::ComponentRegistry::Register<OptionPanel>("OptionPanel");
  // The options screen passes this name and "AccessPanel" to OverlayTools::Open as well, so a
  // rename has to be made there too.
  engine::ComponentRegistry::Register<StatsPanel>("StatsPanel");
  engine::ComponentRegistry::Register<AccessPanel>("AccessPanel");
  engine::ComponentRegistry::Register<EvaluationPanel>("EvaluationPanel");
  engine::ComponentRegistry::Register<ClipRect>("ClipRect");
  engine::ComponentRegistry::Register<CollectionPanel>("CollectionPanel");
  engine::ComponentRegistry::Register<NewFishPanel>("NewFishPanel");
  engine::ComponentRegistry::Register<TurntablePanel>("TurntablePanel");
  engine::ComponentRegistry::Register<WordText>("WordText");
  // ShopPanel::kPanelName holds the same text; change the two together.
  engine::ComponentRegistry::Register<ShopPanel>("ShopPanel");
}
