// The developer tools through the real game: with --os windows the menu
// leads into the developer room, from which every stage and room opens, and
// game_control's keys jump between stages and rooms; on other systems none of
// it shows and the keys do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/control/game_control.h"
#include "shell/core/globals.h"
#include "shell/dev/dev_tools.h"
#include "shell/input/obj_mtPool.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/pause/obj_pause.h"
#include "shell/promo/obj_ipromo.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/stages/stages.h"

namespace {

using namespace game;

constexpr const char* kKeys[] = {"End", "PageUp", "Right", "Space", "Keypad 0", "Keypad 1"};
constexpr int kStages = 11;

class Dev : public ::testing::Test {
 protected:
  using Instance = eng::Instance;

  void start(const std::string& os, const std::string& window = "320x180") {
    reset_globals();
    drv = std::make_unique<eng::testing::Driver>(
        install, std::vector<std::string>{"--os", os, "--system-lang", "en", "--seed", "4", "--window", window});
    ASSERT_TRUE(drv->ok());
    ASSERT_TRUE(at(rm_menu));
    drv->frames(20);
    // The promotion banner would cover the room: none in these runs.
    g().ad = 0;
  }
  // Runs until the room is entered and its transition has ended.
  bool at(int room, int limit = 900) {
    return drv->until([&] { return drv->room() == room && !eng::room_change_pending(); }, limit) &&
           drv->frames(15) == 15;
  }
  void tap_room(double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->tap(wx, wy);
    drv->frames(8);  // the bounce runs its course
  }
  void tap(const Instance* i) { tap_room(i->x, i->y); }

  obj_btn_dev* button(int mode, const std::string& text, int stage = -1) {
    for (obj_btn_dev* b : eng::instances<obj_btn_dev>())
      if (b->mode == mode && (mode != 1 || b->ind_stage == stage) && (mode == 1 || b->text == text)) return b;
    return nullptr;
  }
  obj_btn_dev* room_button(int room) {
    for (obj_btn_dev* b : eng::instances<obj_btn_dev>())
      if (b->mode == 2 && b->rm == room && !b->text.empty()) return b;
    return nullptr;
  }
  void into_dev_room() {
    obj_btn_dev* entry = button(-1, "");
    ASSERT_NE(entry, nullptr);
    tap(entry);
    ASSERT_TRUE(at(rm_menu_dev));
  }
  game_control* gc() { return eng::instance_first<game_control>(); }

  std::unique_ptr<eng::testing::Driver> drv;
};

const int kRoomsOfButtons[] = {rm_map_puzzle, rm_stones_break, rm_cleaning_finds, rm_egg_puzzle,
                               rm_dino_puzzle, rm_dino_revive,  rm_puzzle,         rm_gas,
                               rm_wash,        rm_action_lvl,   rm_action_click_lvl};

// Which room buttons take a press at which stage: a room that shows the
// stage's vehicle needs a stage that has one, a room that shows its
// dinosaur a stage with a dinosaur.
TEST_F(Dev, RoomButtonsAreOffOnlyWhereTheStageLacksWhatTheRoomShows) {
  start("windows");
  into_dev_room();
  EXPECT_EQ(eng::instance_count<obj_btn_dev>(), kStages + 1 + 11);
  const std::vector<int> no_vehicle = {4, 5, 9, 10}, no_dino = {10};
  auto in = [](const std::vector<int>& v, int s) { return std::find(v.begin(), v.end(), s) != v.end(); };
  for (int stage = 0; stage < kStages; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    tap(button(1, "", stage));
    ASSERT_EQ(g().cur_stage, stage);
    for (int room : kRoomsOfButtons) {
      const bool vehicle = room == rm_puzzle || room == rm_gas || room == rm_wash;
      const bool dino = !vehicle && room != rm_map_puzzle;
      const bool on = !(vehicle && in(no_vehicle, stage)) && !(dino && in(no_dino, stage));
      obj_btn_dev* b = room_button(room);
      ASSERT_NE(b, nullptr) << eng::room_name(room);
      EXPECT_EQ(b->enabled(), on) << eng::room_name(room);
    }
  }
  // A switched-off button takes the press and does nothing.
  tap(room_button(rm_gas));
  EXPECT_EQ(drv->room(), rm_menu_dev);
  EXPECT_FALSE(eng::room_change_pending());
}

// Every stage and every room opens from the developer room (the rooms are
// opened, not played), with the chosen stage.
TEST_F(Dev, EveryStageAndRoomOpensFromTheDeveloperRoom) {
  start("windows");
  into_dev_room();
  // Each room at a stage of its own chain, then the stages left over.
  const std::vector<std::pair<int, int>> visits = {
      {0, rm_map_puzzle}, {0, rm_stones_break}, {5, rm_cleaning_finds}, {9, rm_egg_puzzle},
      {4, rm_dino_puzzle}, {4, rm_dino_revive}, {1, rm_puzzle},         {2, rm_gas},
      {3, rm_wash},       {6, rm_action_lvl},   {7, rm_action_click_lvl}, {8, rm_puzzle},
      {10, rm_map_puzzle}};
  for (auto [stage, room] : visits) {
    SCOPED_TRACE(std::to_string(stage) + " " + eng::room_name(room));
    tap(button(1, "", stage));
    tap(room_button(room));
    ASSERT_TRUE(at(room, 120));
    EXPECT_EQ(g().cur_stage, stage);
    EXPECT_EQ(g().room_pre, rm_menu_dev);
    room_goto_ext(rm_menu_dev, kSwapFade, true);
    ASSERT_TRUE(at(rm_menu_dev, 120));
  }
  // The stage's vehicle reaches the fuel station.
  tap(button(1, "", 7));
  tap(room_button(rm_gas));
  ASSERT_TRUE(at(rm_gas, 120));
  EXPECT_EQ(get_name_ts(), "g5_long_jeep");
  room_goto_ext(rm_menu_dev, kSwapFade, true);
  ASSERT_TRUE(at(rm_menu_dev, 120));
  // The back button goes to the menu; the shortcut there opens the vehicle
  // puzzle at stage 6.
  tap(button(2, ""));
  ASSERT_TRUE(at(rm_menu));
  obj_dev_rm_move* shortcut = eng::instance_first<obj_dev_rm_move>();
  ASSERT_NE(shortcut, nullptr);
  tap(shortcut);
  ASSERT_TRUE(at(rm_puzzle, 120));
  EXPECT_EQ(g().cur_stage, 6);
}

// The press bounce: the button shrinks by 8 units and grows back before its
// action runs; a button with nothing drawn acts at once.
TEST_F(Dev, TheBounceShrinksAndComesBackBeforeTheAction) {
  start("windows");
  into_dev_room();
  obj_btn_dev* b = button(1, "", 3);
  auto [wx, wy] = drv->room_to_window(b->x, b->y);
  drv->down(0, wx, wy);
  drv->frames(1);
  const double s = (eng::gfx::sprite_width(b->sprite_index) + eng::gfx::sprite_height(b->sprite_index)) / 2.0 *
                   obj_btn_dev::kScale;
  double smallest = b->image_xscale;
  int frames = 0;
  while (b->bouncing() && frames < 30) {
    drv->frames(1);
    ++frames;
    smallest = std::min(smallest, b->image_xscale);
    if (b->bouncing()) EXPECT_NE(g().cur_stage, 3);
  }
  drv->up(0, wx, wy);
  drv->frames(1);
  EXPECT_LT(smallest, (s - 8) / s * obj_btn_dev::kScale + 1e-9);
  EXPECT_DOUBLE_EQ(b->image_xscale, obj_btn_dev::kScale);
  EXPECT_EQ(g().cur_stage, 3);
  EXPECT_LE(frames, 9);

  auto* bare = eng::instance_create<obj_btn_dev>(500, 500);
  bare->mode = 1;
  bare->ind_stage = 8;
  bare->on_touch_press(0);
  EXPECT_EQ(g().cur_stage, 8);
  EXPECT_DOUBLE_EQ(bare->image_xscale, obj_btn_dev::kScale);
}

// The developer keys on Windows.
struct KeyCase {
  const char* key;
  int stage;        // cur_stage when the key is pressed in the menu
  int room;         // the room opened
  int stage_after;  // cur_stage then
};
void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.key << "@" << k.stage; }

class DevKeys : public Dev, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DevKeys, JumpFromTheMenu) {
  const KeyCase& k = GetParam();
  start("windows");
  g().cur_stage = k.stage;
  drv->key(k.key);
  ASSERT_TRUE(at(k.room, 120));
  EXPECT_EQ(g().cur_stage, k.stage_after);
  EXPECT_EQ(g().room_pre, rm_menu);
}

const KeyCase kKeyCases[] = {
    {"Right", 1, rm_dino_revive, 4},
    {"Keypad 0", 3, rm_cleaning_finds, 0},
    {"Keypad 1", 3, rm_cleaning_finds, 5},
    {"PageUp", 3, rm_dino_puzzle, 4},
    {"PageUp", 4, rm_map_puzzle, 5},
};
INSTANTIATE_TEST_SUITE_P(Dev, DevKeys, ::testing::ValuesIn(kKeyCases), [](const auto& info) {
  std::string n = info.param.key;
  n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
  return n + "_" + std::to_string(info.param.stage);
});

TEST_F(Dev, KeysInAGameRoomKeepItsStageAndPageUpPastTheLastStageGoesHome) {
  start("windows");
  into_dev_room();
  tap(button(1, "", 6));
  tap(room_button(rm_puzzle));
  ASSERT_TRUE(at(rm_puzzle, 120));
  drv->key("Keypad 1");
  ASSERT_TRUE(at(rm_cleaning_finds, 120));
  EXPECT_EQ(g().cur_stage, 6);
  EXPECT_EQ(get_name_dino(), "tric");

  // Space restarts the room in place: no transition, the same stage.
  const uint64_t before = eng::instance_first<obj_mtPool>()->serial();
  drv->key("Space");
  drv->frames(2);
  EXPECT_EQ(drv->room(), rm_cleaning_finds);
  EXPECT_FALSE(eng::instance_exists<obj_swap_room>());
  EXPECT_GT(eng::instance_first<obj_mtPool>()->serial(), before);

  g().cur_stage = 10;
  drv->key("PageUp");
  ASSERT_TRUE(at(rm_menu, 120));
  EXPECT_EQ(get_progress(0), 11);
  EXPECT_EQ(g().cur_stage, 10);
  // At stage 10 nothing has a dinosaur: the laboratory does not open.
  room_goto_ext(rm_parental, kSwapFade, true);
  ASSERT_TRUE(at(rm_parental, 120));
  drv->key("Right");
  drv->frames(3);
  EXPECT_EQ(drv->room(), rm_parental);
}

TEST_F(Dev, EndTogglesTheCoordinateOverlay) {
  start("windows", "1024x575");
  room_goto_ext(rm_parental, kSwapFade, true);  // a calm room
  ASSERT_TRUE(at(rm_parental, 120));
  auto [wx, wy] = drv->room_to_window(300, 400);
  drv->move(0, wx, wy);
  drv->frames(2);
  auto [bx, by] = drv->room_to_window(300 + 150, 400 + 80);  // inside the box, away from the text
  const uint32_t plain = drv->screen_pixel(static_cast<int>(bx), static_cast<int>(by));
  drv->key("End");
  drv->frames(2);
  EXPECT_EQ(gc()->showCoords, 1);
  const uint32_t shaded = drv->screen_pixel(static_cast<int>(bx), static_cast<int>(by));
  for (int shift : {16, 8, 0}) {
    const int p = (plain >> shift) & 0xFF, s = (shaded >> shift) & 0xFF;
    EXPECT_NEAR(s, p * 0.6, 6) << shift;
  }
  // The text is white with a black outline.
  int white = 0;
  auto [tx, ty] = drv->room_to_window(300 + 9, 400 + 9);
  auto [tx2, ty2] = drv->room_to_window(300 + 80, 400 + 60);
  for (int y = static_cast<int>(ty); y < static_cast<int>(ty2); ++y)
    for (int x = static_cast<int>(tx); x < static_cast<int>(tx2); ++x)
      if ((drv->screen_pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++white;
  EXPECT_GT(white, 0);
  drv->key("End");
  drv->frames(2);
  EXPECT_EQ(gc()->showCoords, 0);
  EXPECT_EQ(drv->screen_pixel(static_cast<int>(bx), static_cast<int>(by)), plain);
}

// Nothing while the pause or the round-end wipe is open.
TEST_F(Dev, KeysDoNothingUnderThePause) {
  start("windows");
  into_dev_room();
  tap(button(1, "", 1));
  tap(room_button(rm_puzzle));
  ASSERT_TRUE(at(rm_puzzle, 120));
  tap_room(obj_PauseBtn::kX, obj_PauseBtn::kY);
  ASSERT_TRUE(at(rm_pause, 120));
  ASSERT_TRUE(eng::instance_exists<obj_pause>());
  for (const char* key : kKeys) {
    drv->key(key);
    drv->frames(3);
    EXPECT_EQ(drv->room(), rm_pause) << key;
  }
  EXPECT_EQ(gc()->showCoords, 0);
  EXPECT_EQ(g().cur_stage, 1);
}

TEST_F(Dev, KeysDoNothingUnderTheWipe) {
  start("windows");
  g().cur_stage = 1;
  eng::instance_create<obj_win_end>(512, 287);
  drv->key("Keypad 0");
  drv->frames(2);
  EXPECT_EQ(drv->room(), rm_menu);
  EXPECT_EQ(g().cur_stage, 1);
}

// Off Windows: no developer button in the menu, none in the developer room
// even when it is entered, and every key does nothing.
TEST_F(Dev, OnOtherSystemsNothingOfItShows) {
  for (const char* os : {"android", "ios", "linux"}) {
    SCOPED_TRACE(os);
    start(os);
    EXPECT_EQ(eng::instance_count<obj_btn_dev>(), 0);
    EXPECT_EQ(eng::instance_count<obj_dev_rm_move>(), 0);
    g().cur_stage = 3;
    const int progress = get_progress(0);
    for (const char* key : kKeys) {
      drv->key(key);
      drv->frames(3);
      EXPECT_EQ(drv->room(), rm_menu) << key;
      EXPECT_FALSE(eng::room_change_pending()) << key;
    }
    EXPECT_EQ(gc()->showCoords, 0);
    EXPECT_EQ(g().cur_stage, 3);
    EXPECT_EQ(get_progress(0), progress);
    room_goto_ext(rm_menu_dev, kSwapFade, true);
    ASSERT_TRUE(at(rm_menu_dev, 120));
    EXPECT_EQ(eng::instance_count<obj_btn_dev>(), 0);
    drv.reset();
  }
}

}  // namespace
