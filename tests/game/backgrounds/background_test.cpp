// Room backgrounds through the real loop: the picture each room shows, the
// menu's picture by progress, the fuel station's front layer and the
// background's place and depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/core/globals.h"
#include "shell/input/obj_mtPool.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// Enters rooms one after another in a single driver and compares the sprites held by the placed
// obj_bg with picture files loaded from disk. The fixture's enter() empties the resource cache,
// changes the room, runs two frames and hands back the background found there, so its result has
// to be fetched again after every room change. Because the globals and the driver live on between
// the cases of one test, whatever an earlier room left behind can show up in a later one.
constexpr int kRooms[] = {game::rm_puzzle,     game::rm_map_puzzle,   game::rm_dino_puzzle, game::rm_dino_revive,
                          game::rm_egg_puzzle, game::rm_stones_break, game::rm_cleaning_finds, game::rm_wash,
                          game::rm_gas,        game::rm_parental,     game::rm_langSel,     game::rm_menu_dev,
                          game::rm_menu,       game::rm_pause,        game::rm_action_lvl,  game::rm_start};

// These two extras are why the back key test can expect exactly two instances.
void install() {
  test_support::install_rooms({std::begin(kRooms), std::end(kRooms)}, game::rm_start,
                              {.extra = {game::place<game::obj_mtPool>(), game::place<game::obj_bg>()}});
}

class Backgrounds : public ::testing::Test {
 protected:
  // The driver is a member and so exists before SetUp runs; the globals are reset after that and
  // before the first frame.
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }

  // Enters a room as every room change does: the cache starts empty.
  game::obj_bg* enter(int room) {
    game::FreeRes();
    eng::room_goto(room);
    drv.frames(2);
    return eng::instance_first<game::obj_bg>();
  }

  // Whether the sprite shows the picture file at `path`.
  static bool shows(eng::SpriteId s, const std::string& path) {
    // An empty handle shows nothing, so the file is not even loaded.
    if (!s) return false;
    // The reference is loaded separately, so the pixels are compared and not the ids. The width is
    // compared too, since plain pictures of 2 x 8 and 4 x 4 hold the same run of pixels.
    eng::SpriteId ref = eng::gfx::sprite_load(path);
    const bool same = eng::gfx::sprite_pixels(s) == eng::gfx::sprite_pixels(ref) &&
                      eng::gfx::sprite_width(s) == eng::gfx::sprite_width(ref);
    eng::gfx::sprite_delete(ref);
    return same;
  }

  eng::testing::Driver drv{install};
};

TEST_F(Backgrounds, EachRoomShowsItsOwnPicture) {
  struct Case {
    int room;
    const char* picture;  // nullptr: none of its own
  };
  // The order matters: the map comes again right after the lab, where a stale cache entry would
  // show the lab's picture.
  const Case cases[] = {
      {game::rm_puzzle, "background/bg_garage.png"},
      {game::rm_map_puzzle, "background/bg_map.png"},
      {game::rm_dino_puzzle, "background/bg_lab.png"},
      {game::rm_map_puzzle, "background/bg_map.png"},  // same cache name as the lab, other picture
      {game::rm_dino_revive, "background/bg_lab.png"},
      {game::rm_egg_puzzle, "background/bg_lab.png"},
      {game::rm_stones_break, "background/bg_trex_stage_1.png"},
      {game::rm_cleaning_finds, "background/bg_cleaning_finds.png"},
      {game::rm_wash, "background/bg_wash.png"},
      {game::rm_gas, "background/gaz_station.png"},
      {game::rm_parental, "background/spr_bg_second_menu.png"},
      {game::rm_langSel, "background/spr_bg_second_menu.png"},
      {game::rm_menu_dev, "background/spr_bg_second_menu.png"},
      {game::rm_pause, nullptr},
      {game::rm_action_lvl, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    game::obj_bg* bg = enter(c.room);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->depth, 2);
    EXPECT_DOUBLE_EQ(bg->x, 512);
    EXPECT_DOUBLE_EQ(bg->y, 287.5);
    if (c.picture)
      EXPECT_TRUE(shows(bg->sprite_index, c.picture));
    else
      EXPECT_FALSE(bg->sprite_index);
    // Checked in every room, so a front layer shown anywhere but at the fuel station fails.
    if (c.room == game::rm_gas)
      EXPECT_TRUE(shows(bg->spr, "background/bg_front_gas.png"));
    else
      EXPECT_FALSE(bg->spr);
  }
}

TEST_F(Backgrounds, TheMenuPictureFollowsTheProgress) {
  // The values sit on both sides of each border: 3 still gives picture 0 and 4 gives 1, 9 still
  // gives 1 and 10 gives 2. A save without the key counts as 0.
  const std::pair<const char*, int> cases[] = {{"missing", 0}, {"0", 0}, {"3", 0}, {"4", 1},
                                               {"9", 1},       {"10", 2}, {"11", 2}};
  for (auto [progress, picture] : cases) {
    SCOPED_TRACE(progress);
    // A new map for each case, so that "missing" really has no "na" key.
    g().setting = eng::storage::Map::object();
    if (std::string(progress) != "missing") g().setting["na"] = std::stoi(progress);
    game::obj_bg* bg = enter(game::rm_menu);
    EXPECT_TRUE(shows(bg->sprite_index, "background/spr_bg_na_" + std::to_string(picture) + ".png"));
  }
}

TEST_F(Backgrounds, TheBackKeyOpensNothingOutsideTheMenu) {
  for (int room : {game::rm_puzzle, game::rm_parental, game::rm_langSel}) {
    SCOPED_TRACE(room);
    enter(room);
    drv.back();
    drv.frames(2);
    // Counting the base class takes in every kind of object, so a dialog or button of any type
    // would raise the number.
    EXPECT_EQ(eng::instance_count<eng::Instance>(), 2);  // the dispatcher and the background
  }
}

}  // namespace
