// The room table: one row per room, and every look-up over it gives what
// each room's own description says (music, analytics name, background,
// banner, pause picture, creation code, placed objects).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/rooms.h"
#include "engine/core.h"
#include "engine/testing.h"
#include "paleontology/action_click.h"
#include "paleontology/action_scenes.h"
#include "paleontology/excavation.h"
#include "puzzles/controllers.h"
#include "shell/ads/mediation.h"
#include "shell/analytics/analytics.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/control/game_control.h"
#include "shell/core/globals.h"
#include "shell/input/obj_mtPool.h"
#include "shell/menu/obj_menu_carousel.h"
#include "shell/rooms.h"
#include "shell/startup/obj_start.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// The ids are written out as numbers, so renumbering a room constant fails here even when the
// table itself stays consistent.
const std::map<int, std::string> kNames = {
    {0, "rm_dino_puzzle"}, {1, "rm_egg_puzzle"},  {2, "rm_map_puzzle"},        {3, "rm_langSel"},
    {4, "rm_cleaning_finds"}, {5, "rm_action_click_lvl"}, {6, "rm_stones_break"}, {7, "rm_start"},
    {8, "rm_menu"},        {9, "rm_pause"},       {10, "rm_parental"},         {11, "rm_puzzle"},
    {12, "rm_wash"},       {13, "rm_action_lvl"}, {14, "rm_gas"},              {15, "rm_menu_dev"},
    {16, "rm_dino_revive"}};

TEST(RoomTable, EveryRoomHasExactlyOneRowUnderItsName) {
  const std::vector<game::RoomSpec> rows = game::all_rooms();
  // A multiset keeps repeated ids, which a set or map would swallow, so two rows for one room show
  // up as a count of 2.
  std::multiset<int> ids;
  for (const game::RoomSpec& r : rows) {
    ids.insert(r.id);
    // Stops at an unknown id, because the at() on the next line would throw for it.
    ASSERT_TRUE(kNames.count(r.id)) << r.id;
    EXPECT_EQ(r.name, kNames.at(r.id));
  }
  // The row count and the loop below work together: kRoomCount rows with each id from 0 up found
  // once leave no place for a stray or doubled row.
  EXPECT_EQ(rows.size(), static_cast<size_t>(game::kRoomCount));
  for (int id = 0; id < game::kRoomCount; ++id) EXPECT_EQ(ids.count(id), 1u) << id;
}

// Fixture for look-ups that need a running game but no room contents. The rooms are installed
// without creation codes or placed objects, so a result comes from the table, the arguments and
// the globals.
class RoomLookups : public ::testing::Test {
 protected:
  // The driver is a member and exists before this runs. The globals are reset first and the frame
  // comes after, so the game takes its first step from clean state, in the pause room.
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }
  // Every room, bare: the first one is the pause room, which holds nothing.
  eng::testing::Driver drv{[] { test_support::install_rooms({}, game::rm_pause); }};
};

TEST_F(RoomLookups, MusicByRoomAndStage) {
  const char* dig = "dino_dig";
  const char* menu = "dino_menu";
  const std::map<int, const char*> usual = {
      {game::rm_puzzle, dig},        {game::rm_gas, dig},          {game::rm_wash, dig},
      {game::rm_map_puzzle, dig},    {game::rm_dino_puzzle, dig},  {game::rm_egg_puzzle, dig},
      {game::rm_dino_revive, dig},   {game::rm_cleaning_finds, dig}, {game::rm_stones_break, dig},
      {game::rm_action_click_lvl, dig}, {game::rm_action_lvl, dig}, {game::rm_pause, ""},
      {game::rm_menu, menu},         {game::rm_langSel, menu},     {game::rm_parental, menu},
      {game::rm_menu_dev, menu},     {game::rm_start, menu}};
  for (int stage = 0; stage <= 10; ++stage)
    for (auto [room, track] : usual) {
      // Stages 4 and 9 change the music of rm_action_lvl alone. At stage 4 it expects dino_music,
      // while rm_action_click_lvl keeps dino_dig.
      const bool facts = room == game::rm_action_lvl && (stage == 4 || stage == 9);
      EXPECT_EQ(game::room_music(room, stage), facts ? "dino_music" : track) << room << " stage " << stage;
    }
}

TEST_F(RoomLookups, AnalyticsNamesByRoomAndStage) {
  const std::map<int, const char*> usual = {
      {game::rm_puzzle, "puzzle_car"},     {game::rm_gas, "fuel_station"},        {game::rm_wash, "car_wash"},
      {game::rm_action_click_lvl, "excavation"}, {game::rm_action_lvl, "excavation"},
      {game::rm_map_puzzle, "puzzle_map"}, {game::rm_dino_puzzle, "puzzle_dino"}, {game::rm_egg_puzzle, "puzzle_egg"},
      {game::rm_cleaning_finds, "bone_cleaning"}, {game::rm_stones_break, "excavation"},
      {game::rm_dino_revive, "reviving_dino"}, {game::rm_langSel, "language_menu"}, {game::rm_start, "logo"},
      {game::rm_menu, "main_menu"},        {game::rm_parental, "parent_corner"},
      // The others give the name of the room running now.
      {game::rm_pause, "rm_pause"},        {game::rm_menu_dev, "rm_pause"}};
  for (int stage = 0; stage <= 10; ++stage)
    for (auto [room, name] : usual) {
      // Unlike the music, the analytics name changes for both action rooms at stages 4 and 9.
      const bool facts = (room == game::rm_action_lvl || room == game::rm_action_click_lvl) && (stage == 4 || stage == 9);
      // get_metric_name takes no stage argument, so the stage has to be in the globals before the
      // call.
      g().cur_stage = stage;
      EXPECT_EQ(game::get_metric_name(room), facts ? "facts" : name) << room << " stage " << stage;
    }
}

TEST_F(RoomLookups, BackgroundsOfTheRooms) {
  struct Bg {
    const char* path;
    const char* cache;
    const char* front;  // "" for none
    const char* front_cache;
  };
  const char* lab = "background/bg_lab.png";
  const char* second = "background/spr_bg_second_menu.png";
  // Rooms may share a cache name. The map puzzle and the three lab rooms all use spr_bg_map_puzzle
  // although their pictures differ, so a change to that name concerns four rooms.
  const std::map<int, Bg> want = {
      {game::rm_puzzle, {"background/bg_garage.png", "spr_bg_puzzle", "", ""}},
      {game::rm_map_puzzle, {"background/bg_map.png", "spr_bg_map_puzzle", "", ""}},
      {game::rm_dino_puzzle, {lab, "spr_bg_map_puzzle", "", ""}},
      {game::rm_dino_revive, {lab, "spr_bg_map_puzzle", "", ""}},
      {game::rm_egg_puzzle, {lab, "spr_bg_map_puzzle", "", ""}},
      {game::rm_stones_break, {"background/bg_trex_stage_1.png", "spr_bg_stones_break", "", ""}},
      {game::rm_cleaning_finds, {"background/bg_cleaning_finds.png", "spr_bg_cleaning_finds", "", ""}},
      {game::rm_wash, {"background/bg_wash.png", "spr_bg_wash", "", ""}},
      {game::rm_gas, {"background/gaz_station.png", "spr_bg_gas", "background/bg_front_gas.png", "spr_gas2"}},
      {game::rm_parental, {second, "bg_parental", "", ""}},
      {game::rm_langSel, {second, "spr_bg1", "", ""}},
      {game::rm_menu_dev, {second, "spr_bg1", "", ""}},
  };
  // Runs over every id and not just the listed rooms, so a background given to a room that should
  // have none is caught too.
  for (int room = 0; room < game::kRoomCount; ++room) {
    SCOPED_TRACE(room);
    const auto pic = game::bg_picture(room, 0);
    if (room == game::rm_menu) {
      // The menu picture follows progress, and the pairs sit on both sides of each step: 3 still
      // gives picture 0, 4 to 9 give picture 1, and 10 starts picture 2.
      for (auto [progress, n] : {std::pair{0, 0}, {3, 0}, {4, 1}, {9, 1}, {10, 2}, {11, 2}}) {
        const auto m = game::bg_picture(room, progress);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->path, "background/spr_bg_na_" + std::to_string(n) + ".png");
        EXPECT_EQ(m->cache, "spr_bg");
      }
      continue;
    }
    auto it = want.find(room);
    if (it == want.end()) {  // the pause, the scenes and the logo
      EXPECT_FALSE(pic);
      continue;
    }
    // Ends the test when the picture is absent, since the lines below read through it.
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->path, it->second.path);
    EXPECT_EQ(pic->cache, it->second.cache);
    EXPECT_EQ(pic->front_path, it->second.front);
    EXPECT_EQ(pic->front_cache, it->second.front_cache);
  }
}

TEST_F(RoomLookups, BannerRoomsAndWhereTheBannerSits) {
  // The rooms that carry a banner. The wash is the one that puts it at the bottom right.
  const std::map<int, game::BannerPlace> want = {
      {game::rm_puzzle, game::BannerPlace::top_left},       {game::rm_gas, game::BannerPlace::top_left},
      {game::rm_wash, game::BannerPlace::bottom_right},     {game::rm_dino_puzzle, game::BannerPlace::top_left},
      {game::rm_map_puzzle, game::BannerPlace::top_left},   {game::rm_egg_puzzle, game::BannerPlace::top_left},
      {game::rm_cleaning_finds, game::BannerPlace::top_left}};
  for (int room = 0; room < game::kRoomCount; ++room) {
    auto it = want.find(room);
    // The yes-or-no look-up and the place stored in the row must agree: a room outside the list
    // gives false here and BannerPlace::none below.
    EXPECT_EQ(game::is_banner_room(room), it != want.end()) << room;
    EXPECT_EQ(game::room_spec(room)->banner, it == want.end() ? game::BannerPlace::none : it->second) << room;
  }
  // The list of banner rooms is a third view of the same rows and must have the same length,
  // seven.
  EXPECT_EQ(game::ads_list().size(), want.size());
}

TEST_F(RoomLookups, PausePicturesOfTheGameRooms) {
  // Pictures at ordinary stages. Being in this map also makes a room a game room for the role
  // check below.
  const std::map<int, const char*> usual = {
      {game::rm_action_lvl, "spr_pause_dig"},  {game::rm_action_click_lvl, "spr_pause_dig"},
      {game::rm_map_puzzle, "spr_pause_maze"}, {game::rm_stones_break, "spr_pause_maze"},
      {game::rm_puzzle, "spr_pause_garage"},   {game::rm_gas, "spr_pause_gas"},
      {game::rm_cleaning_finds, "spr_pause_table"}, {game::rm_wash, "spr_pause_wash"},
      {game::rm_dino_puzzle, "spr_pause_lab"}, {game::rm_egg_puzzle, "spr_pause_lab"},
      {game::rm_dino_revive, "spr_pause_lab"}};
  for (int stage = 0; stage <= 10; ++stage)
    for (int room = 0; room < game::kRoomCount; ++room) {
      SCOPED_TRACE(std::to_string(room) + " stage " + std::to_string(stage));
      const game::RoomSpec* r = game::room_spec(room);
      ASSERT_NE(r, nullptr);
      auto it = usual.find(room);
      const bool scene = room == game::rm_action_lvl || room == game::rm_action_click_lvl;
      // Read from the left: an unlisted room has no picture, an action room at stage 4 or 9 shows
      // the lab, and the rest keep their usual one. So rm_action_lvl gives spr_pause_dig at stage
      // 3 and spr_pause_lab at stage 4.
      const std::string want = it == usual.end() ? "" : scene && (stage == 4 || stage == 9) ? "spr_pause_lab" : it->second;
      EXPECT_EQ(r->pause_picture.at(stage), want);
      // The pause room is tested first because it is missing from the map and would otherwise come
      // out as none. The role does not depend on the stage.
      const game::PauseRole role = room == game::rm_pause   ? game::PauseRole::pause_room
                                   : it != usual.end() ? game::PauseRole::game_room
                                                       : game::PauseRole::none;
      EXPECT_EQ(r->pause, role);
    }
}

TEST_F(RoomLookups, CreationCodesOfTheFittingRooms) {
  // Checks just whether a creation code is present. None of them is run here.
  const std::set<int> with = {game::rm_start, game::rm_dino_puzzle, game::rm_langSel, game::rm_menu,
                              game::rm_parental};
  // Both directions are covered: a listed room without a code fails, and so does an unlisted room
  // that has one.
  for (int room = 0; room < game::kRoomCount; ++room)
    EXPECT_EQ(static_cast<bool>(game::room_spec(room)->creation_code), with.count(room) == 1) << room;
}

// Each room entered with its objects: the touch dispatcher everywhere but the
// logo room, the background where the room has one, and the room's own.
class RoomObjects : public ::testing::Test {
 protected:
  // The language is set after the reset, which would otherwise undo it, and before the first
  // frame.
  void SetUp() override {
    game::reset_globals();
    g().current_mod = "en";
    drv.frames(1);
  }
  // Placed objects are switched on and creation codes left off, so what is counted below comes
  // from the placement and from what the placed objects create themselves.
  eng::testing::Driver drv{[] {
    test_support::install_rooms({}, game::rm_pause, {.creation_code = false, .placed = true});
  }};
};

TEST_F(RoomObjects, EachRoomHoldsItsObjects) {
  for (int room = 0; room < game::kRoomCount; ++room) {
    SCOPED_TRACE(room);
    // The frame after the request carries out the room change, and the assertion below makes sure
    // of it before anything is counted.
    eng::room_goto(room);
    drv.frames(1);
    ASSERT_EQ(drv.room(), room);
    EXPECT_EQ(eng::instance_count<game::obj_mtPool>(), room == game::rm_start ? 0 : 1);
    // The action rooms' scene controllers give their background its picture.
    const bool action = room == game::rm_action_lvl || room == game::rm_action_click_lvl;
    // The condition groups as (picture or action) ? 1 : 0. The action rooms have no picture in the
    // table, yet they hold a background object.
    EXPECT_EQ(eng::instance_count<game::obj_bg>(), game::bg_picture(room, 0) || action ? 1 : 0);
    EXPECT_EQ(eng::instance_count<game::obj_stones_break_controll>(), room == game::rm_stones_break ? 1 : 0);
    EXPECT_EQ(eng::instance_count<game::obj_action_controll>(), room == game::rm_action_lvl ? 1 : 0);
    EXPECT_EQ(eng::instance_count<game::obj_action_click_controll>(), room == game::rm_action_click_lvl ? 1 : 0);
    EXPECT_EQ(eng::instance_count<game::obj_start>(), room == game::rm_start ? 1 : 0);
    EXPECT_EQ(eng::instance_count<game::obj_menu_carousel>(), room == game::rm_menu ? 1 : 0);
    const bool puzzle = room == game::rm_puzzle || room == game::rm_dino_puzzle || room == game::rm_egg_puzzle ||
                        room == game::rm_map_puzzle;
    // Counted by the common controller type, so a second controller of another variant in the same
    // room would be noticed as well.
    EXPECT_EQ(eng::instance_count<game::puzzle_controller>(), puzzle ? 1 : 0);
    if (auto* c = eng::instance_first<game::puzzle_controller>()) {
      // Indexed by the variant's number, so the order must follow the enum: vehicle, skeleton,
      // egg, map. A skeleton controller, number 1, therefore has to be in rm_dino_puzzle.
      const game::Room of[] = {game::rm_puzzle, game::rm_dino_puzzle, game::rm_egg_puzzle, game::rm_map_puzzle};
      EXPECT_EQ(of[static_cast<int>(c->variant)], room);
    }
  }
}

}  // namespace
