// Display fitting on windows of every shape, and the room creation codes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"
#include "shell/rooms.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// rm_start is the first room, and creation codes are turned on because the room tests below check
// what happens on entry: the fitting, the saved flags and the screen events.
void install() {
  test_support::install_rooms({game::rm_start, game::rm_menu, game::rm_langSel, game::rm_parental,
                               game::rm_dino_puzzle, game::rm_puzzle},
                              game::rm_start, {.creation_code = true});
}

// The initialisers below rely on this order: view size in room units, its left, top, right and
// bottom edges, then the picture size in window pixels.
struct Fit {
  double game_width, game_height, view_x, view_y, view_x_end, view_y_end, display_w, display_h;
};

void expect_fit(const Fit& want) {
  constexpr double eps = 0.01;
  EXPECT_NEAR(g().game_width, want.game_width, eps);
  EXPECT_NEAR(g().game_height, want.game_height, eps);
  EXPECT_NEAR(g().view_x, want.view_x, eps);
  EXPECT_NEAR(g().view_y, want.view_y, eps);
  EXPECT_NEAR(g().view_x_end, want.view_x_end, eps);
  EXPECT_NEAR(g().view_y_end, want.view_y_end, eps);
  EXPECT_NEAR(g().display_w, want.display_w, eps);
  EXPECT_NEAR(g().display_h, want.display_h, eps);
}

// The engine's view and render surface follow the globals.
void expect_engine_follows() {
  eng::Rect v = eng::gfx::view_rect();
  EXPECT_NEAR(v.left, g().view_x, 0.01);
  EXPECT_NEAR(v.top, g().view_y, 0.01);
  EXPECT_NEAR(v.width(), g().game_width, 0.01);
  EXPECT_NEAR(v.height(), g().game_height, 0.01);
  eng::SurfaceId app = eng::gfx::application_surface();
  // Surfaces have whole pixels while the globals keep fractions, so the display size is rounded
  // first: 843.75 in kPortraitStart gives a surface 844 high.
  EXPECT_EQ(eng::gfx::surface_width(app), std::lround(g().display_w));
  EXPECT_EQ(eng::gfx::surface_height(app), std::lround(g().display_h));
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset must come before the first frame, since that frame enters rm_start, whose creation
    // code already writes the fitting into the globals.
    game::reset_globals();
    drv.frames(1);
  }
  void go(int room) {
    eng::room_goto(room);
    drv.frames(1);
  }
  eng::testing::Driver drv{install};
};

constexpr double kWide = 1440.0 / 575;  // the widest ratio

struct WindowCase {
  const char* what;
  int w, h;
  Fit fit;        // setup_view
  Fit fit_start;  // setup_view_start
};

// A window narrower than 1024:575 keeps the width of 1024 and grows in height: 1024 * 1080 / 1920
// = 576, with the extra unit split into half above and half below.
const Fit k16x9 = {1024, 576, 0, -0.5, 1024, 575.5, 1920, 1080};
// A wider window keeps the height of 575 and grows sideways: 575 * 2400 / 1080 is about 1277.8, so
// the view runs from about -126.9 to 1150.9.
const Fit k20x9 = {575 * 2400.0 / 1080, 575, (1024 - 575 * 2400.0 / 1080) / 2, 0,
                   (1024 + 575 * 2400.0 / 1080) / 2, 575, 2400, 1080};
// 2960 / 1080 is about 2.74, beyond kWide at about 2.50, so the view stops at 1440 units and the
// picture takes only about 2705 of the 2960 pixels.
const Fit kTooWide = {1440, 575, -208, 0, 1232, 575, 1080 * kWide, 1080};
const Fit k4x3 = {1024, 768, 0, -96.5, 1024, 671.5, 1024, 768};
// The height stops at 800 units. With 1280 pixels for 1024 units the scale is 1.25, so the picture
// takes 1000 of the window's 1024 pixels.
const Fit k5x4 = {1024, 800, 0, -112.5, 1024, 687.5, 1280, 1000};
// The 1080 x 1920 window taken unturned: again 800 units at most, at a scale of 1080 / 1024, which
// makes 843.75 pixels.
const Fit kPortraitStart = {1024, 800, 0, -112.5, 1024, 687.5, 1080, 843.75};

TEST_F(DisplayTest, FitsEveryWindowShape) {
  const WindowCase cases[] = {
      {"16:9", 1920, 1080, k16x9, k16x9},
      {"20:9", 2400, 1080, k20x9, k20x9},
      {"2.74:1", 2960, 1080, kTooWide, kTooWide},
      {"4:3", 1024, 768, k4x3, k4x3},
      {"5:4", 1280, 1024, k5x4, k5x4},
      // Portrait: turned to landscape, except in the logo room.
      {"9:16", 1080, 1920, k16x9, kPortraitStart},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    eng::gfx::window_resize(c.w, c.h);
    EXPECT_EQ(game::setup_view(), 1);
    expect_fit(c.fit);
    expect_engine_follows();
    game::setup_view_start();
    expect_fit(c.fit_start);
    expect_engine_follows();
  }
}

TEST_F(DisplayTest, TheReferenceAreaStaysVisibleAndCentred) {
  for (auto [w, h] : {std::pair{1920, 1080}, {2960, 1080}, {1280, 1024}, {800, 600}, {3000, 1000}}) {
    eng::gfx::window_resize(w, h);
    game::setup_view();
    EXPECT_LE(g().view_x, 0);
    EXPECT_LE(g().view_y, 0);
    // Equal overhang on both sides makes the edges add up to 1024, as in -208 + 1232. With view_x
    // at most 0, the right edge is then at least 1024.
    EXPECT_NEAR(g().view_x + g().view_x_end, 1024, 1e-9) << w << "x" << h;
    EXPECT_NEAR(g().view_y + g().view_y_end, 575, 1e-9) << w << "x" << h;
    EXPECT_LE(g().display_w, w + 1e-9);
    EXPECT_LE(g().display_h, h + 1e-9);
  }
}

TEST_F(DisplayTest, AZeroSideLeavesThePreviousFitting) {
  eng::gfx::window_resize(1024, 768);
  game::setup_view();
  // The window itself never gets a zero side; the fitting is given one.
  for (auto [w, h] : {std::pair{0, 720}, {1280, 0}, {0, 0}}) {
    for (bool landscape : {true, false}) {
      EXPECT_EQ(game::fit_view(w, h, landscape), 0);
      expect_fit(k4x3);
      expect_engine_follows();
    }
  }
}

TEST_F(DisplayTest, FittingRoomsFitAndTheOthersKeepTheLastFitting) {
  eng::gfx::window_resize(1920, 1080);
  go(game::rm_menu);
  expect_fit(k16x9);
  eng::gfx::window_resize(1024, 768);
  go(game::rm_puzzle);
  expect_fit(k16x9);
  expect_engine_follows();
  for (int room : {game::rm_dino_puzzle, game::rm_langSel, game::rm_parental, game::rm_menu}) {
    SCOPED_TRACE(room);
    eng::gfx::window_resize(1920, 1080);
    go(game::rm_puzzle);
    eng::gfx::window_resize(1024, 768);
    go(room);
    expect_fit(k4x3);
  }
}

TEST_F(DisplayTest, TheLogoRoomFitsAtStart) {
  // The first room was entered in SetUp with the driver's 1280 x 720 window.
  expect_fit({1024, 576, 0, -0.5, 1024, 575.5, 1280, 720});
  expect_engine_follows();
}

struct FlagCase {
  game::Room room;
  const char* flag;
  const char* screen;  // screen event on entry, "" for none
};

TEST_F(DisplayTest, FirstTimeFlagsAreSavedOnceAndScreenEventsSentEveryEntry) {
  g().run_count = 4;
  const FlagCase cases[] = {{game::rm_menu, "first_enter_menu", ""},
                            {game::rm_langSel, "first_enter_lang", "language_menu"},
                            {game::rm_parental, "first_enter_pc", "parent_corner"}};
  const auto metrica = drv.data_dir() / "metrica.json";
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.flag);
    // With the file gone, finding it again proves that this entry wrote it.
    std::filesystem::remove(metrica);
    size_t events = drv.analytics().size();
    go(c.room);
    auto saved = drv.save("metrica.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[c.flag], 1);

    // A second entry saves nothing.
    std::filesystem::remove(metrica);
    go(game::rm_puzzle);
    go(c.room);
    EXPECT_FALSE(std::filesystem::exists(metrica));
    EXPECT_EQ(g().metrica[c.flag], 1);

    auto lines = drv.analytics();
    if (*c.screen) {
      // Two entries of the room give two events; the visit to rm_puzzle between them adds none.
      // The assertion ends the test before lines could be indexed past its end.
      ASSERT_EQ(lines.size(), events + 2);
      nlohmann::json want = {{"category", std::string("inst_0.0.34+") + c.screen}, {"values", {"enter", "4"}}};
      EXPECT_EQ(lines[events], want);
      EXPECT_EQ(lines[events + 1], want);
    } else {
      EXPECT_EQ(lines.size(), events);
    }
    go(game::rm_puzzle);
  }
}

TEST_F(DisplayTest, ARestartedLanguageMenuSendsItsEventAgain) {
  go(game::rm_langSel);
  size_t n = drv.analytics().size();
  // The room is entered again without visiting another one; the restart is carried out in the next
  // frame.
  eng::room_restart();
  drv.frames(1);
  EXPECT_EQ(drv.analytics().size(), n + 1);
}

}  // namespace
