// The main menu carousel through the real game: start-up to the menu with a
// prepared settings file, then touches on the tiles, the row's motion, the
// stage starts, the saved settings, the first-time flags and the analytics.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/platform.h"
#include "engine/draw.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "extensions/ads.h"
#include "shell/core/globals.h"
#include "app/rooms.h"
#include "shell/menu/obj_btn_game.h"
#include "shell/menu/obj_menu_carousel.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "shell/startup/settings.h"
#include "shell/ui/obj_dlg.h"
#include "tests/game/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::storage::Map;
using game::g;
using game::obj_btn_game;
using game::obj_menu_carousel;

// Room positions of the top of the arch and of the arrow over it.
constexpr double kTopX = 512, kTopY = 222;
constexpr double kArrowY = kTopY - 120 * 0.8;

bool near_colour(uint32_t argb, int r, int g, int b, int tol = 12) {
  return std::abs(int((argb >> 16) & 0xFF) - r) <= tol && std::abs(int((argb >> 8) & 0xFF) - g) <= tol &&
         std::abs(int(argb & 0xFF) - b) <= tol;
}

bool is_arrow_orange(uint32_t argb) { return near_colour(argb, 0xf0, 0x8a, 0x24); }

class Carousel : public ::testing::Test {
 protected:
  // Starts the game on a data folder whose settings hold `na` and `last_na`
  // (no settings file at all when `na` is negative) and runs it into the
  // menu, until the transition has ended.
  void start(double na, double last_na = 0, const std::string& assets = "") {
    // A fresh folder for every start; all of them go at the end of the test.
    data_dirs.push_back(std::make_unique<test_support::TempDir>("menu-data"));
    data = data_dirs.back()->dir();
    if (na >= 0) {
      Map s = game::setting_defaults();
      s["na"] = na;
      s["last_na"] = last_na;
      s["lang"] = "en";
      std::ofstream(data / "setting.json", std::ios::binary) << eng::storage::encode_map(s);
    }
    std::vector<std::string> args = {"--data-dir", data.string(), "--system-lang", "en"};
    if (!assets.empty()) args.insert(args.end(), {"--assets", assets});
    drv = std::make_unique<eng::testing::Driver>(game::install, args);
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_menu; }, 400));
    settle_in();
  }
  void TearDown() override {
    drv.reset();
    ext::ads::shutdown();
    data_dirs.clear();
  }

  // Waits for the transition to end and the row to come to rest.
  void settle_in() {
    ASSERT_TRUE(drv->until([] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
    drv->frames(1);  // a frame drawn by the room alone
    ASSERT_TRUE(drv->until([&] { return at_rest(); }, 200));
  }
  bool at_rest() {
    obj_menu_carousel* c = carousel();
    return c && c->move_to == -1 && c->pre_dpos == 0 && c->md == 0 && c->pos == std::floor(c->pos);
  }

  // The menu at rest with these stored values: a start from a settings file
  // the first time, then a way through another room and back.
  void menu_with(double na, double last_na = 0) {
    if (!drv) {
      start(na, last_na);
      return;
    }
    g().setting["na"] = na;
    g().setting["last_na"] = last_na;
    reenter_from(game::rm_wash);
    settle_in();
  }

  // Leaves the menu for `from` and comes back into it.
  void reenter_from(game::Room from) {
    game::room_goto_ext(from, game::kSwapFade, true);
    drv->frames(1);
    ASSERT_EQ(drv->room(), from);
    game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
    drv->frames(1);
    ASSERT_EQ(drv->room(), game::rm_menu);
  }

  obj_menu_carousel* carousel() { return eng::instance_first<obj_menu_carousel>(); }
  obj_btn_game* tile(int i) { return carousel()->btns.at(i).get(); }

  std::pair<double, double> win(double rx, double ry) const { return drv->room_to_window(rx, ry); }
  void down(int finger, double rx, double ry) {
    auto [wx, wy] = win(rx, ry);
    drv->down(finger, wx, wy);
  }
  void move(int finger, double rx, double ry) {
    auto [wx, wy] = win(rx, ry);
    drv->move(finger, wx, wy);
  }
  void up(int finger, double rx, double ry) {
    auto [wx, wy] = win(rx, ry);
    drv->up(finger, wx, wy);
  }
  void tap(double rx, double ry) {
    auto [wx, wy] = win(rx, ry);
    drv->tap(wx, wy);
  }
  // Finger 0 drags from the top of the arch by dx in `steps` frames, holds
  // still for `still` frames and lifts.
  void drag_row(double dx, int steps, int still) {
    down(0, kTopX, kTopY);
    drv->frames(1);
    for (int i = 1; i <= steps; ++i) {
      move(0, kTopX + dx * i / steps, kTopY);
      drv->frames(1);
    }
    drv->frames(still);
    up(0, kTopX + dx, kTopY);
    drv->frames(1);
  }
  uint32_t pixel_at(double rx, double ry) const {
    auto [wx, wy] = win(rx, ry);
    return drv->screen_pixel(int(wx), int(wy));
  }

  // The actions of the main menu's screen events so far, each checked to end
  // with the run count.
  std::vector<std::string> menu_actions() const {
    std::vector<std::string> out;
    for (const nlohmann::json& e : drv->analytics()) {
      if (e["category"] != "inst_0.0.34+main_menu") continue;
      EXPECT_EQ(e["values"].back(), std::to_string(g().run_count));
      out.push_back(e["values"][0].get<std::string>());
    }
    return out;
  }
  std::vector<std::string> actions_since(size_t n) const {
    auto all = menu_actions();
    return {all.begin() + std::min(n, all.size()), all.end()};
  }

  fs::path data;
  std::vector<std::unique_ptr<test_support::TempDir>> data_dirs;
  std::unique_ptr<eng::testing::Driver> drv;
};

TEST_F(Carousel, FreshInstallRestsOnStageZeroAndItsTapStartsTheMapPuzzle) {
  start(-1);
  obj_menu_carousel* c = carousel();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->pos, 0);
  ASSERT_EQ(c->btns.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tile(i)->lock, i > 0 ? 1 : 0);
    EXPECT_EQ(tile(i)->current, i == 0 ? 1 : 0);
    EXPECT_EQ(tile(i)->active, i == 0 ? 1 : 0);
  }
  EXPECT_EQ(tile(0)->x, kTopX);
  EXPECT_EQ(tile(0)->y, kTopY);
  EXPECT_TRUE(is_arrow_orange(pixel_at(kTopX, kArrowY)));
  EXPECT_EQ(menu_actions(), std::vector<std::string>{"enter"});

  const uint64_t settings_writes = eng::storage::write_count("setting.json");
  const uint64_t metrica_writes = eng::storage::write_count("metrica.json");
  tap(kTopX, kTopY);
  EXPECT_EQ(drv->room(), game::rm_map_puzzle);
  // The tap writes each file once.
  EXPECT_EQ(eng::storage::write_count("setting.json"), settings_writes + 1);
  EXPECT_EQ(eng::storage::write_count("metrica.json"), metrica_writes + 1);
  auto* swap = eng::instance_first<game::obj_swap_room>();
  ASSERT_NE(swap, nullptr);
  EXPECT_EQ(swap->type, game::kSwapSlide);
  EXPECT_EQ(g().cur_stage, 0);
  EXPECT_EQ(drv->save("setting.json")->at("last_na"), 0);
  auto metrica = drv->save("metrica.json");
  EXPECT_EQ(metrica->at("first_action_menu"), 1);
  EXPECT_EQ(metrica->at("first_spent_menu"), 1);
  EXPECT_EQ(menu_actions(), (std::vector<std::string>{"enter", "action_0"}));
  // The cache was cleared by the change: the menu's pictures are gone.
  EXPECT_FALSE(game::cached_sprite("spr_btn_game_0"));
}

TEST_F(Carousel, EachStageOpensItsFirstRoomWithTheSlide) {
  struct Case {
    int stage;
    game::Room opens;
  };
  const Case cases[] = {{0, game::rm_map_puzzle}, {1, game::rm_puzzle}, {3, game::rm_puzzle},
                        {4, game::rm_dino_puzzle}, {5, game::rm_map_puzzle}, {8, game::rm_puzzle},
                        {9, game::rm_egg_puzzle}};
  // Every stage reached: each start is a replay.
  start(10, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    g().setting["last_na"] = c.stage;
    reenter_from(game::rm_wash);
    settle_in();
    ASSERT_EQ(carousel()->pos, c.stage);
    const size_t before = menu_actions().size();
    tap(kTopX, kTopY);
    EXPECT_EQ(drv->room(), c.opens);
    EXPECT_EQ(eng::instance_first<game::obj_swap_room>()->type, game::kSwapSlide);
    EXPECT_EQ(actions_since(before), std::vector<std::string>{"action_1"});
    EXPECT_EQ(drv->save("setting.json")->at("last_na"), c.stage);
  }
}

TEST_F(Carousel, StartPositionFollowsTheProgressOrTheLastStagePlayed) {
  struct Case {
    double na, last_na;
    double pos;
    int locked;  // first locked tile, 11 for none
  };
  const Case cases[] = {
      {3, 7, 3, 4},    {0, 5, 0, 1},  {10, 7, 7, 11},  {10, 12, 0, 11},
      // Values outside the stages or between two of them.
      {10, -2, 0, 11}, {10, 6.6, 7, 11}, {2.6, 0, 3, 4}, {14, 4, 4, 11}, {-3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("na " + std::to_string(c.na) + " last_na " + std::to_string(c.last_na));
    menu_with(c.na, c.last_na);
    EXPECT_EQ(carousel()->pos, c.pos);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(tile(i)->lock, i >= c.locked ? 1 : 0) << i;
  }
}

TEST_F(Carousel, TapsOnTheTilesAtProgressThree) {
  struct Case {
    const char* what;
    double x, y;                       // tap point (room)
    std::vector<std::string> actions;  // sent by the tap
    double pos;                        // where the row comes to rest
    game::Room room;
  };
  const Case cases[] = {
      {"active tile starts it", kTopX, kTopY, {"action_0"}, 3, game::rm_puzzle},
      {"unlocked side tile comes to the top", 252, 264, {"action_2"}, 1, game::rm_menu},
      {"locked side tile sends nothing", 772, 264, {}, 3, game::rm_menu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu_with(3);
    const size_t before = menu_actions().size();
    tap(c.x, c.y);
    EXPECT_EQ(drv->room(), c.room);
    EXPECT_EQ(actions_since(before), c.actions);
    if (c.room == game::rm_menu) {
      settle_in();
      EXPECT_EQ(carousel()->pos, c.pos);
    }
  }
}

TEST_F(Carousel, ALockedStageDraggedToTheTopScrollsBackToTheProgress) {
  start(3);
  // 250 room units to the left are two stages.
  drag_row(-250, 10, 1);
  settle_in();
  ASSERT_EQ(carousel()->pos, 5);
  EXPECT_EQ(tile(5)->active, 1);
  EXPECT_EQ(tile(5)->lock, 1);

  const size_t before = menu_actions().size();
  tap(kTopX, kTopY);
  EXPECT_EQ(actions_since(before), std::vector<std::string>{"action_2"});
  // Two stages away: 0.3 a frame, then 0.15 within the last stage.
  std::vector<double> seen = {carousel()->pos};
  while (!at_rest() && seen.size() < 100) {
    drv->frames(1);
    seen.push_back(carousel()->pos);
  }
  EXPECT_EQ(seen.back(), 3);
  EXPECT_EQ(drv->room(), game::rm_menu);
  for (size_t i = 1; i < seen.size(); ++i) {
    const double step = seen[i - 1] - seen[i];
    EXPECT_LE(step, 0.9 + 1e-9);
    if (seen[i] != 3 && step != 0) {
      const double dist = seen[i - 1] - 3;
      EXPECT_NEAR(step, std::max(1.0, dist) * 0.15, 1e-9) << "at " << seen[i - 1];
    }
  }
}

TEST_F(Carousel, FlingsCoastAndLandOnAWholeStageWithinTheChapter) {
  struct Case {
    double dx;    // finger movement per frame (room units)
    int frames;   // frames of movement, released without a still frame
    int min_pos, max_pos;
  };
  const Case cases[] = {
      {-40, 3, 4, 7},   // toward higher stages, lands beyond the release point
      {40, 3, 0, 2},    // toward lower ones
      {-150, 6, 10, 10},  // hard toward the end: stops at 10
      {150, 6, 0, 0},     // and at 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    menu_with(3);
    drag_row(c.dx * c.frames, c.frames, 0);
    obj_menu_carousel* car = carousel();
    const double released = car->pos;
    ASSERT_NE(car->pre_dpos, 0);
    // Coasting keeps 72 % of the speed each frame while above 0.11.
    double last = car->pre_dpos;
    int coasting = 0;
    while (car->move_to == -1 && coasting < 100) {
      drv->frames(1);
      if (car->move_to != -1 && std::abs(car->pre_dpos) < 0.11) break;
      const double want = std::max(0.1, std::abs(last) * 0.72);
      EXPECT_NEAR(std::abs(car->pre_dpos), want, 1e-9);
      last = car->pre_dpos;
      ++coasting;
    }
    settle_in();
    EXPECT_EQ(car->pos, std::floor(car->pos));
    EXPECT_GE(car->pos, c.min_pos);
    EXPECT_LE(car->pos, c.max_pos);
    if (c.min_pos != c.max_pos) {
      if (c.dx < 0) EXPECT_GT(car->pos, released);
      else EXPECT_LT(car->pos, released);
    }
    EXPECT_EQ(drv->room(), game::rm_menu);
  }
}

TEST_F(Carousel, AReleaseWithoutMovementSettlesOnTheNearestStageAHalfOnTheEvenOne) {
  struct Case {
    double dx;  // finger movement, held still before the lift
    double held_at;
    int active;  // tile at the top while held there
    double rests;
  };
  const Case cases[] = {{-62.5, 3.5, 4, 4}, {62.5, 2.5, 2, 2}, {-187.5, 4.5, 4, 4}, {-100, 3.8, 4, 4}, {30, 2.76, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    menu_with(3);
    down(0, kTopX, kTopY);
    drv->frames(1);
    move(0, kTopX + c.dx, kTopY);
    drv->frames(2);
    ASSERT_NEAR(carousel()->pos, c.held_at, 1e-9);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(tile(i)->active, i == c.active ? 1 : 0) << i;
    up(0, kTopX + c.dx, kTopY);
    drv->frames(1);
    EXPECT_EQ(carousel()->pre_dpos, 0);  // no coasting
    settle_in();
    EXPECT_EQ(carousel()->pos, c.rests);
  }
}

TEST_F(Carousel, ATouchIsATapWhileItStaysWithinTwelveUnits) {
  struct Case {
    double dx, dy;
    bool tap;
  };
  const Case cases[] = {{12, 0, true}, {13, 0, false}, {8, 8, true}, {9, 9, false}, {0, -12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    menu_with(3);
    down(0, kTopX, kTopY);
    drv->frames(1);
    move(0, kTopX + c.dx, kTopY + c.dy);
    drv->frames(2);
    up(0, kTopX + c.dx, kTopY + c.dy);
    drv->frames(1);
    EXPECT_EQ(drv->room(), c.tap ? game::rm_puzzle : game::rm_menu);
    if (!c.tap) {
      settle_in();
      EXPECT_EQ(carousel()->pos, 3);
    }
  }
}

TEST_F(Carousel, EveryStageReachedShowsNoArrowAndTheComingSoonTileOpensItsDialog) {
  start(3);
  EXPECT_TRUE(is_arrow_orange(pixel_at(kTopX, kArrowY)));
  drv.reset();
  ext::ads::shutdown();

  start(10, 10);
  ASSERT_EQ(carousel()->pos, 10);
  EXPECT_EQ(tile(10)->current, 1);
  EXPECT_FALSE(is_arrow_orange(pixel_at(kTopX, kArrowY)));

  const size_t before = menu_actions().size();
  g().setting["last_na"] = 3;  // so the tap has something to store
  tap(kTopX, kTopY);
  EXPECT_EQ(drv->room(), game::rm_menu);
  EXPECT_EQ(g().cur_stage, 10);
  EXPECT_EQ(drv->save("setting.json")->at("last_na"), 10);
  EXPECT_EQ(actions_since(before), (std::vector<std::string>{"action_0", "coming_soon"}));
  auto dialogs = eng::instances<game::obj_dlg>();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->name, "coming_soon");
}

TEST_F(Carousel, AfterTheLastStageTheComingSoonDialogOpensOnceOneFrameIntoTheMenu) {
  struct Case {
    const char* what;
    game::Room from;
    int coming_soon;
    int na;
    bool opens;
  };
  const Case cases[] = {
      {"from the facts scene", game::rm_action_lvl, 1, 10, true},
      {"flag not set", game::rm_action_lvl, 0, 10, false},
      {"from another room", game::rm_wash, 1, 10, false},
      {"before the last stage", game::rm_action_lvl, 1, 9, false},
  };
  start(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g().setting["na"] = c.na;
    g().coming_soon = c.coming_soon;
    reenter_from(c.from);
    EXPECT_FALSE(eng::instance_exists<game::obj_dlg>());
    drv->frames(1);
    EXPECT_EQ(eng::instance_count<game::obj_dlg>(), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(eng::instance_first<game::obj_dlg>()->name, "coming_soon");
      EXPECT_EQ(g().coming_soon, 0);
      // A later entry does not show it again.
      reenter_from(c.from);
      drv->frames(3);
      EXPECT_FALSE(eng::instance_exists<game::obj_dlg>());
    }
  }
}

TEST_F(Carousel, AReleaseUnderADialogEndsTheHoldWithoutATap) {
  start(3);
  down(0, kTopX, kTopY);
  drv->frames(1);
  ASSERT_EQ(tile(3)->md, 1);
  auto* d = eng::instance_create<game::obj_dlg>(512, 287);
  d->name = "no_inet";
  drv->frames(1);
  const size_t before = menu_actions().size();
  up(0, kTopX, kTopY);
  drv->frames(1);
  EXPECT_EQ(tile(3)->md, 0);
  EXPECT_EQ(carousel()->md, 0);
  EXPECT_EQ(drv->room(), game::rm_menu);
  EXPECT_TRUE(actions_since(before).empty());

  // With the dialog closed the next tap acts at once.
  d->user_event(game::obj_dlg::kClose);
  drv->frames(2);
  ASSERT_FALSE(eng::instance_exists<game::obj_dlg>());
  tap(kTopX, kTopY);
  EXPECT_EQ(drv->room(), game::rm_puzzle);
}

// A finger resting on a side tile (a palm, a second hand) does not stop a
// tap on the play tile.
TEST_F(Carousel, ARestingFingerOnASideTileDoesNotStopATapOnThePlayTile) {
  start(3);
  down(0, 376, 236);  // tile 2, beside the top
  drv->frames(3);
  EXPECT_EQ(tile(2)->md, 1);
  down(1, kTopX, kTopY);
  drv->frames(1);
  EXPECT_EQ(tile(3)->md, 1);
  up(1, kTopX, kTopY);
  drv->frames(1);
  EXPECT_EQ(drv->room(), game::rm_puzzle);
  EXPECT_EQ(game::g().cur_stage, 3);
  EXPECT_EQ(menu_actions(), (std::vector<std::string>{"enter", "action_0"}));
}

// The first finger holds and drags the row; a second finger's tile is a tap
// of its own and drags nothing. Once it has tapped, the first finger's lift
// is no tap.
TEST_F(Carousel, ASecondFingerTapsItsTileButOnlyTheFirstDragsTheRow) {
  start(3);
  down(0, kTopX, kTopY);
  drv->frames(1);
  down(1, 252, 264);  // tile 1, unlocked, beside the top
  drv->frames(1);
  EXPECT_EQ(tile(1)->md, 1);
  EXPECT_EQ(carousel()->md, 1);
  // The second finger wanders a little (not enough to lose its tap): the
  // row stays where the resting first finger holds it.
  move(1, 262, 264);
  drv->frames(3);
  EXPECT_EQ(carousel()->pos, 3);
  up(1, 262, 264);
  drv->frames(1);
  EXPECT_EQ(actions_since(0), (std::vector<std::string>{"enter", "action_2"}));
  EXPECT_EQ(carousel()->move_to, 1);
  up(0, kTopX, kTopY);
  drv->frames(1);
  ASSERT_TRUE(drv->until([&] { return at_rest(); }, 200));
  EXPECT_EQ(carousel()->pos, 1);
  EXPECT_EQ(drv->room(), game::rm_menu);
  EXPECT_EQ(menu_actions(), (std::vector<std::string>{"enter", "action_2"}));
}

// Going to the background lets go of the held tile without a tap; the finger
// that is still down on return does nothing when it lifts.
TEST_F(Carousel, GoingToTheBackgroundReleasesTheHeldTileWithoutATap) {
  start(3);
  down(0, kTopX, kTopY);
  drv->frames(1);
  down(1, 376, 236);  // one new press a frame
  drv->frames(1);
  ASSERT_EQ(tile(3)->md, 1);
  ASSERT_EQ(tile(2)->md, 1);
  eng::platform::set_app_paused_by_os(true);
  drv->frames(1);
  EXPECT_EQ(tile(3)->md, 0);
  EXPECT_EQ(tile(2)->md, 0);
  EXPECT_EQ(carousel()->md, 0);
  up(0, kTopX, kTopY);
  up(1, 376, 236);
  drv->frames(3);
  EXPECT_EQ(drv->room(), game::rm_menu);
  EXPECT_EQ(menu_actions(), (std::vector<std::string>{"enter"}));
  // The menu takes taps again.
  tap(kTopX, kTopY);
  drv->frames(1);
  EXPECT_EQ(drv->room(), game::rm_puzzle);
}

TEST_F(Carousel, TheCentredTileIsLargestAndInFrontAndParkedTilesAreHidden) {
  start(3);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    obj_btn_game* t = tile(i);
    if (i == 3) {
      EXPECT_DOUBLE_EQ(t->image_xscale, 0.8);
      EXPECT_EQ(t->depth, -80);
    } else {
      EXPECT_LT(t->image_xscale, 0.8);
      EXPECT_GT(t->depth, -80);
    }
    EXPECT_GE(t->image_xscale, 0.3);
    EXPECT_EQ(t->visible, i <= 7);  // 8, 9 and 10 are parked off the right edge
  }
  EXPECT_NEAR(tile(7)->image_xscale, 0.8 - 0.5 * (966 - 512) / 512.0, 1e-9);
  // Where tiles 3 and 4 overlap, tile 3 is seen.
  EXPECT_EQ(pixel_at(600, 302), pixel_at(512, 302));
  EXPECT_NE(pixel_at(600, 302), pixel_at(700, 302));
  // Tile 7, at the right end of the arch, fades out toward the screen's edge
  // (the cut-out's soft border ends 80 units inside x = 1074).
  const uint32_t inner = pixel_at(930, 355), outer = pixel_at(1015, 355);
  int differs = 0;
  for (int shift : {0, 8, 16}) differs = std::max(differs, std::abs(int((inner >> shift) & 0xFF) - int((outer >> shift) & 0xFF)));
  EXPECT_GT(differs, 10);
}

// Tile pictures of our own: tile 0 opaque only in its right half, tiles 1
// and 2 missing (so both get the shared placeholder).
class AssetDir : public test_support::AssetCopy {
 public:
  AssetDir() : AssetCopy("menu-assets") {
    std::vector<uint8_t> rgba(300 * 300 * 4, 0);
    for (int y = 0; y < 300; ++y)
      for (int x = 150; x < 300; ++x) {
        uint8_t* p = &rgba[(size_t(y) * 300 + x) * 4];
        p[0] = 255, p[3] = 255;
      }
    EXPECT_TRUE(eng::gfx::save_png((dir() / "menu/na/spr_btngame_0.png").string(), rgba, 300, 300));
    fs::remove(dir() / "menu/na/spr_btngame_1.png");
    fs::remove(dir() / "menu/na/spr_btngame_2.png");
  }
};

TEST_F(Carousel, ATilesPictureIsShiftedHalfWayTowardItsOpaquePart) {
  AssetDir assets;
  start(3, 0, assets.path());
  obj_btn_game* t0 = tile(0);
  // Opaque centre 75 pixels right of the picture's centre, halved by the
  // creation scale.
  EXPECT_DOUBLE_EQ(t0->org_dx, 37.5);
  EXPECT_DOUBLE_EQ(t0->org_dy, 0);
  EXPECT_EQ(eng::gfx::sprite_xorigin(t0->sprite_index), 150);  // the picture itself is left alone
  // The placeholder is shared: each tile keeps its own shift and the
  // picture's origin stays where it was, so both tiles measure the same.
  const eng::SpriteId placeholder = eng::gfx::sprite_placeholder();
  ASSERT_EQ(tile(1)->sprite_index, placeholder);
  ASSERT_EQ(tile(2)->sprite_index, placeholder);
  const double side = eng::gfx::sprite_width(placeholder);
  EXPECT_DOUBLE_EQ(tile(1)->org_dx, (side / 2 - eng::gfx::sprite_xorigin(placeholder)) * 0.5);
  EXPECT_DOUBLE_EQ(tile(2)->org_dx, tile(1)->org_dx);
  EXPECT_DOUBLE_EQ(tile(2)->org_dy, tile(1)->org_dy);

  // Brought to the top, its red half runs from 512 - 37.5 * 0.8 = 482 to
  // 602 instead of 512 .. 632.
  g().setting["last_na"] = 0;
  g().setting["na"] = 10;
  reenter_from(game::rm_wash);
  settle_in();
  ASSERT_EQ(carousel()->pos, 0);
  EXPECT_TRUE(near_colour(pixel_at(490, 302), 255, 0, 0));
  EXPECT_FALSE(near_colour(pixel_at(615, 302), 255, 0, 0));
  // Touches follow the picture: its box now starts at 512 - 187.5 * 0.8 = 362.
  tap(370, kTopY);
  EXPECT_EQ(drv->room(), game::rm_map_puzzle);
}

}  // namespace
