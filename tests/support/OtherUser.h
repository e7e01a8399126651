#pragma once

#include <functional>

// Runs a check in a child process under another account (nobody), so that file modes bind as
// they do for a player: root ignores them. Only root can switch accounts.
class OtherUser {
 public:
  static constexpr unsigned kUid = 65534, kGid = 65534;
  static bool Available();
  // The check's result; false also when the child could not switch or died.
  static bool Run(const std::function<bool()>& check);
};
