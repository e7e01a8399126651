#pragma once

#include <cstdint>

// The numbered messages the panels take through the navigator (UICenter::CallPanelMethod):
// one definition per code, for the panel that answers it and every sender in the game, the
// screens and the services alike. Scoped where two panels would share a name.

// The home screen.
enum class StartPanelMethod : int32_t {
  CANSTARTGAME = 0,
  COLLECTANIM = 1,
  SHOWCOIN = 2,
  JUDGELOGOUTAWARD = 3,
  DOLLARTIMERTEXT = 4,
  DOLLAROVER = 5,
  SHOWDOLLAR = 6,
  SHOWNEWCOLLECT = 7,
  OPENDOLLAR = 8,
  SHOWSHOPPOINT = 9,
  JUDGETEACH = 10,
};

// The cash event's panel answers the home screen's two clock codes.
enum class DollarPanelMethod : int32_t {
  DOLLARTIMERTEXT = 4,
  DOLLAROVER = 5,
};

// The in-game screen.
enum GamePanelMethod : int32_t {
  CALCGOLD = 0,
  REFRESHGOLDEN = 1,
  OPENGOLDTIME = 2,
  CLOSEGOLDTIME = 3,
  OPENBIGTIME = 4,
  CLOSEBIGTIME = 5,
  SHOWDOLLAR = 6,
  JUDGETUNTABLE = 7,
};

// The album.
enum class CollectionPanelMethod : int32_t {
  INIT = 0,
  // [item id]: the item was just found; its card shows it with the "new" mark.
  REFRESH = 1,
  // [item id]: its award was paid elsewhere; the card drops the "new" mark.
  COLLECTED = 2,
};

// The navigator takes a code as a plain number.
template <typename Method>
constexpr int PanelCode(Method m) {
  return static_cast<int>(m);
}
