// The doors to the settings files: keys set and saved at once, and
// first-time flags written only the first time.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/storage.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/rooms.h"
#include "shell/startup/settings.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

class SettingsDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }
  std::filesystem::path file(const char* name) const { return drv.data_dir() / name; }
  eng::testing::Driver drv{[] { test_support::install_rooms({game::rm_menu}, game::rm_menu); }};
};

TEST_F(SettingsDoor, SetsTheKeysAndSavesAtOnce) {
  g().setting = game::setting_defaults();
  EXPECT_TRUE(game::save_setting({{"rate", 1}, {"lang", "de"}}));
  auto saved = drv.save("setting.json");
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, g().setting);
  EXPECT_EQ((*saved)["rate"], 1);
  EXPECT_EQ((*saved)["lang"], "de");
  EXPECT_EQ((*saved)["na"], 0);  // the other keys as they were
  // Nothing to change: the map as it stands.
  g().setting["run"] = 4;
  EXPECT_TRUE(game::save_setting());
  EXPECT_EQ((*drv.save("setting.json"))["run"], 4);
}

TEST_F(SettingsDoor, AMapThatIsNotOneStartsAfresh) {
  g().setting = eng::storage::Map::array();
  EXPECT_TRUE(game::save_setting({{"na", 3}}));
  EXPECT_EQ(*drv.save("setting.json"), (eng::storage::Map{{"na", 3}}));
}

TEST_F(SettingsDoor, AFirstTimeFlagIsWrittenOnlyTheFirstTime) {
  g().metrica = game::metrica_defaults();
  EXPECT_FALSE(game::metrica_flag("first_enter_menu"));
  game::set_metrica_flag("first_enter_menu");
  EXPECT_TRUE(game::metrica_flag("first_enter_menu"));
  EXPECT_EQ((*drv.save("metrica.json"))["first_enter_menu"], 1);
  std::filesystem::remove(file("metrica.json"));
  game::set_metrica_flag("first_enter_menu");
  EXPECT_FALSE(std::filesystem::exists(file("metrica.json")));  // not saved again
  // A flag the file lacks counts as 0.
  g().metrica = eng::storage::Map::object();
  game::set_metrica_flag("first_auto");
  EXPECT_EQ(*drv.save("metrica.json"), (eng::storage::Map{{"first_auto", 1}}));
}

}  // namespace
