#include "data/ProfileKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The keys as every saved profile holds them, written out here and nowhere else in the tests: a
// key changed in the table would pass every test that goes by its name, and lose that value in
// the players' profiles.
TEST(ProfileKeysTest, KeysAreTheSavedFormat) {
  std::vector<std::string> keys;
  ProfileKeys::ForEach([&keys](const auto& entry) { keys.push_back(entry.key); });
  const std::vector<std::string> saved = {
      "1101",  "teach", "bdpth", "bcoin",     "vibrate", "audio", "301",  "1204", "1205", "current_selsetor_role",
      "pphgr", "pphbr", "pphwr", "autocount", "iouc",    "iwuc",  "igdc", "1201", "1202", "1203",
      "f01",   "f02",   "lcm",   "ribzc",     "9526",    "dt",    "dv",   "ifs",  "ifr",  "non-eva",
      "tpp",   "ttp"};
  EXPECT_EQ(keys, saved);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "a key is listed twice";
  EXPECT_STREQ(ProfileKeys::dollar_marker.value, "1");
}

// Each field is named by one entry only: two entries on one field would save it twice under
// different keys.
TEST(ProfileKeysTest, EachFieldHasOneKey) {
  int with_field = 0;
  std::set<const void*> fields;
  ProfileState probe;
  ProfileKeys::ForEach([&](const auto& entry) {
    if constexpr (requires { entry.field; }) {
      ++with_field;
      fields.insert(&(probe.*entry.field));
    }
  });
  EXPECT_EQ(static_cast<int>(fields.size()), with_field);
  EXPECT_EQ(with_field, 31);  // every key but the cash event's marker
}

}  // namespace
