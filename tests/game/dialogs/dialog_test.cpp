// Dialogs through the real loop: what each kind shows, what closes it and
// what does not, closing with several open, the rate and exit buttons, and
// the main menu's back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/core/globals.h"
#include "shell/input/mtObj.h"
#include "shell/input/obj_mtPool.h"
#include "shell/input/obj_screen_locker.h"
#include "shell/rooms.h"
#include "shell/texts/loc_table.h"
#include "shell/texts/text_sprites.h"
#include "shell/ui/obj_btn.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"
#include "shell/ui/obj_dlg_btn.h"
#include "shell/ui/obj_dlg_pic.h"
#include "shell/ui/obj_dlg_text.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;
using game::obj_dlg;

// A scene object under the dialog: counts the presses that reach it.
int scene_presses = 0;
class Scene : public game::mtObj {
 public:
  void on_touch_press(int) override { ++scene_presses; }
};

void install() {
  test_support::install_rooms({game::rm_menu, game::rm_action_lvl}, game::rm_menu,
                              {.extra = {game::place<game::obj_mtPool>(), game::place<game::obj_bg>()}});
}

// on_user is left empty so that a press on this button changes nothing but the button's own press
// state, which the back-key test reads through btn_frozen.
class MenuButton : public game::obj_btn {
 public:
  void on_user(int) override {}
};

// One count for each kind of object a dialog brings along. Comparing all six at once lets a test
// see a leftover locker or text even when the dialog itself is gone.
struct Counts {
  int dialogs, lockers, closers, buttons, texts, pics;
  bool operator==(const Counts&) const = default;
};
Counts counts() {
  return {eng::instance_count<obj_dlg>(),          eng::instance_count<game::obj_screen_locker>(),
          eng::instance_count<game::obj_btn_close>(), eng::instance_count<game::obj_dlg_btn>(),
          eng::instance_count<game::obj_dlg_text>(), eng::instance_count<game::obj_dlg_pic>()};
}
constexpr Counts kNone{0, 0, 0, 0, 0, 0};
// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Counts. With it a failed comparison names the counts instead of dumping bytes.
void PrintTo(const Counts& c, std::ostream* os) {
  *os << "{dialogs " << c.dialogs << ", lockers " << c.lockers << ", close buttons " << c.closers << ", buttons "
      << c.buttons << ", texts " << c.texts << ", pictures " << c.pics << "}";
}

class Dialogs : public ::testing::Test {
 protected:
  // The driver is a member and so is already running when this starts. The quit flag, opened
  // addresses and press counter live outside the fixture and are cleared by hand. The text table
  // must be filled before the sprites are rendered from it, and both must be done before a test
  // opens a dialog, whose buttons and texts are expected to have sprites.
  void SetUp() override {
    game::reset_globals();
    eng::platform::clear_quit();
    eng::platform::clear_opened_urls();
    scene_presses = 0;
    g().current_mod = "en";
    g().setting = eng::storage::Map::object();
    drv.frames(1);
    game::LocTable t;
    game::kep_scr_loc_text(t);
    game::render_text_sprites(t);
  }
  // The quit request belongs to the platform layer and outlives the driver, so a test that ends in
  // a quit would otherwise hand it to whatever runs next in the process.
  void TearDown() override { eng::platform::clear_quit(); }

  // Opens a dialog as its openers do, and lets it build.
  obj_dlg* open(const std::string& kind, bool without_close_button = false) {
    // The kind is set after creation but before the first frame. The elements are built in that
    // frame, so the name is there in time.
    auto* d = eng::instance_create<obj_dlg>(100, 100);
    d->name = kind;
    // The close button already exists right after creation. Resetting the reference as well makes
    // later checks of d->ist see that there is none.
    if (without_close_button) {
      d->ist->destroy();
      d->ist.reset();
    }
    // The dialog is held through a Ref while frames run, since a raw pointer would dangle if the
    // dialog were destroyed in them.
    eng::Ref<obj_dlg> ref = d;
    drv.frames(2);
    return ref.get();
  }

  void tap_room(double rx, double ry) {
    auto [wx, wy] = drv.room_to_window(rx, ry);
    drv.tap(wx, wy);
  }
  // Taps and lets a button's press animation run out.
  void click_room(double rx, double ry) {
    tap_room(rx, ry);
    drv.frames(12);
  }

  // Searches the buttons of all open dialogs and returns the first with this slot, so with several
  // dialogs open the slot must occur in only one of them. Returns null if there is no such button.
  game::obj_dlg_btn* button_at_slot(int slot) {
    for (auto* b : eng::instances<game::obj_dlg_btn>())
      if (b->ind == slot) return b;
    return nullptr;
  }

  // googletest makes a new fixture for each test, so each test also starts with its own driver and
  // a newly installed game.
  eng::testing::Driver drv{install};
};

// What each kind builds: element kind, slot and where it stands.
TEST_F(Dialogs, EachKindBuildsItsElementsAtTheirSlotsOneFrameLater) {
  using E = std::tuple<char, int, double, double>;  // 'b'utton, 't'ext, 'p'icture
  // The rows are compared as an ordered list: buttons first, then texts, then pictures, as the
  // loops below collect them. Kinds with an empty list must build none of the three, and an
  // unknown name counts as such a kind.
  const std::vector<std::pair<std::string, std::vector<E>>> cases = {
      {"no_inet", {{'b', 3, 512, 421.5}, {'t', 2, 512, 298.5}, {'p', 1, 512, 175.5}}},
      {"exit", {{'b', 2, 512, 430.5}, {'t', 1, 512, 224.5}}},
      {"rate_us", {{'b', 0, 294, 449.5}, {'b', 1, 639, 449.5}, {'t', 0, 512, 100.5}, {'p', 0, 512, 260.5}}},
      {"start_lang",
       {{'b', 4, 241, 438.5}, {'b', 5, 512, 438.5}, {'b', 6, 783, 438.5}, {'t', 3, 512, 288.5}, {'p', 2, 512, 169.5}}},
      {"coming_soon", {{'t', 2, 512, 298.5}}},
      {"dino_window", {}},
      {"no_such_kind", {}},
  };
  for (const auto& [kind, expected] : cases) {
    SCOPED_TRACE(kind);
    auto* d = eng::instance_create<obj_dlg>(100, 100);
    d->name = kind;
    // Checked before any frame has run: the dialog was created at (100, 100) and must already have
    // moved itself to its fixed place.
    EXPECT_DOUBLE_EQ(d->x, 512);
    EXPECT_DOUBLE_EQ(d->y, 287.5);
    EXPECT_EQ(d->depth, -100);
    EXPECT_EQ(d->scr->depth, -99);
    drv.frames(1);
    std::vector<E> got;
    for (auto* b : eng::instances<game::obj_dlg_btn>()) {
      got.emplace_back('b', b->ind, b->x, b->y);
      EXPECT_EQ(b->depth, -101);
      EXPECT_TRUE(b->spr) << "button " << b->ind << " has no text";
    }
    for (auto* t : eng::instances<game::obj_dlg_text>()) {
      got.emplace_back('t', t->ind, t->x, t->y);
      EXPECT_EQ(t->depth, -102);
      EXPECT_TRUE(t->spr_text);
      EXPECT_EQ(t->mask_index, t->spr_text);
      EXPECT_EQ(t->col, (eng::Color{120, 72, 41}));
    }
    for (auto* p : eng::instances<game::obj_dlg_pic>()) {
      got.emplace_back('p', p->ind, p->x, p->y);
      EXPECT_EQ(p->depth, -103);
    }
    EXPECT_EQ(got, expected);
    // Clears the dialog whatever its kind, so that the next case collects only its own elements.
    game::scr_ok();
    drv.frames(1);
    EXPECT_EQ(counts(), kNone);
  }
}

// Which way out each kind allows. The dino window is opened as the facts
// scene opens it: in its room, without close button.
TEST_F(Dialogs, WhatClosesEachKindAndWhatDoesNot) {
  // The order is tied to Case::closes, which is indexed by these values: closes[2] is tap_on_frame
  // and is false for every kind.
  enum Way { close_button, tap_beside, tap_on_frame, back_key };
  struct Case {
    const char* kind;
    int room;
    bool closes[4];  // by close_button, tap_beside, tap_on_frame, back_key
  };
  const Case cases[] = {
      {"no_inet", game::rm_menu, {true, true, false, true}},
      {"exit", game::rm_menu, {true, true, false, true}},
      {"rate_us", game::rm_menu, {true, true, false, true}},
      {"coming_soon", game::rm_menu, {true, true, false, true}},
      {"start_lang", game::rm_menu, {false, false, false, false}},
      {"dino_window", game::rm_action_lvl, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    // The room changes only when a case needs another one. As the cases are ordered, that happens
    // once, before dino_window.
    if (eng::room_current() != c.room) {
      eng::room_goto(c.room);
      drv.frames(2);
    }
    for (Way way : {close_button, tap_beside, tap_on_frame, back_key}) {
      SCOPED_TRACE(std::string(c.kind) + " way " + std::to_string(way));
      obj_dlg* d = open(c.kind, std::string(c.kind) == "dino_window");
      ASSERT_NE(d, nullptr);
      switch (way) {
        case close_button:
          // Without a close button nothing is pressed. The dialog must then still be open at the
          // check below, which fits the false in the table.
          if (d->ist) click_room(d->ist->x, d->ist->y);
          else EXPECT_EQ(eng::instance_count<game::obj_btn_close>(), 0);
          break;
        case tap_beside: tap_room(20, 20); break;
        // Aims 60 units inside the right edge at the dialog's own height, so the tap lands on the
        // frame and not beside it.
        case tap_on_frame: tap_room(d->right_edge() - 60, d->y); break;
        case back_key: drv.back(); drv.frames(2); break;
      }
      drv.frames(2);
      EXPECT_EQ(eng::instance_exists<obj_dlg>(), !c.closes[way]);
      EXPECT_FALSE(eng::platform::quit_requested());
      // The menu's own back-key taker never opens a second dialog meanwhile.
      EXPECT_LE(eng::instance_count<obj_dlg>(), 1);
      // Dialogs that stayed open are removed here. For those already closed the call finds no
      // dialog and must still leave everything at zero.
      game::scr_ok();
      drv.frames(1);
      ASSERT_EQ(counts(), kNone);
    }
  }
}

TEST_F(Dialogs, InTheStorySceneATapBesideTheDialogReachesTheScene) {
  eng::room_goto(game::rm_action_lvl);
  drv.frames(2);
  // The scene object stands at (0, 0) with an opaque 64 by 64 picture, so the tap at (20, 20)
  // falls on it. Its depth of 0 keeps it apart from the dialog's, which are all near -100.
  eng::instance_create_depth<Scene>(0, 0, 0)->sprite_index =
      eng::gfx::sprite_from_pixels(std::vector<uint8_t>(64 * 64 * 4, 255), 64, 64);
  open("dino_window", true);
  tap_room(20, 20);
  drv.frames(2);
  EXPECT_EQ(scene_presses, 1);
  EXPECT_TRUE(eng::instance_exists<obj_dlg>());
  // In the menu the same tap is the locker's and closes.
  eng::room_goto(game::rm_menu);
  drv.frames(2);
  open("no_inet");
  tap_room(20, 20);
  drv.frames(2);
  EXPECT_FALSE(eng::instance_exists<obj_dlg>());
}

TEST_F(Dialogs, ClosingOneOfTwoOpenDialogsLeavesNothing) {
  // The lower dialog has no button where the upper one's OK stands.
  for (const char* way : {"close button", "OK button", "beside"}) {
    SCOPED_TRACE(way);
    open("dino_window");
    obj_dlg* top = open("no_inet");
    // Each dialog brings itself, a locker and a close button, which makes the three twos. The
    // single button, text and picture are all from no_inet, because dino_window builds none.
    ASSERT_EQ(counts(), (Counts{2, 2, 2, 1, 1, 1}));
    if (std::string(way) == "close button") click_room(top->ist->x, top->ist->y);
    if (std::string(way) == "OK button") click_room(button_at_slot(3)->x, button_at_slot(3)->y);
    if (std::string(way) == "beside") tap_room(20, 20);
    drv.frames(2);
    EXPECT_EQ(counts(), kNone);
  }
}

TEST_F(Dialogs, OnlyTheRateButtonStoresRateAndOpensTheStorePage) {
  const std::string page = game::store_url();
  ASSERT_FALSE(page.empty());
  enum How { rate_button, close_button, beside, back };
  for (How how : {rate_button, close_button, beside, back}) {
    SCOPED_TRACE(how);
    g().setting = eng::storage::Map::object();
    eng::platform::clear_opened_urls();
    // The rate button goes first and writes this file. Without the removal the three later rounds
    // would find its stored rate and fail.
    std::filesystem::remove(drv.data_dir() / "setting.json");
    obj_dlg* d = open("rate_us");
    switch (how) {
      case rate_button: click_room(button_at_slot(0)->x, button_at_slot(0)->y); break;
      case close_button: click_room(d->ist->x, d->ist->y); break;
      case beside: tap_room(20, 20); break;
      case back: drv.back(); break;
    }
    drv.frames(2);
    EXPECT_FALSE(eng::instance_exists<obj_dlg>());
    const auto saved = drv.save("setting.json");
    if (how == rate_button) {
      EXPECT_EQ(eng::platform::opened_urls(), std::vector<std::string>{page});
      ASSERT_TRUE(saved.has_value());
      EXPECT_EQ(saved->value("rate", 0), 1);
    } else {
      EXPECT_TRUE(eng::platform::opened_urls().empty());
      // The file itself may exist, as long as it holds no rate.
      EXPECT_FALSE(saved.has_value() && saved->contains("rate"));
    }
  }
}

TEST_F(Dialogs, ExitOkSaysGoodbyeThenQuitsAndTheLockerLetsTapsThrough) {
  open("exit");
  auto* ok = button_at_slot(2);
  ASSERT_NE(ok, nullptr);
  click_room(ok->x, ok->y);
  EXPECT_FALSE(eng::platform::quit_requested());  // the line is still playing
  auto sounds = drv.sounds_started();
  EXPECT_NE(std::find_if(sounds.begin(), sounds.end(),
                         [](const std::string& s) { return s.find("gc_bye_bye") != std::string::npos; }),
            sounds.end());
  // The same tap closes the exit dialog before OK is pressed; during the goodbye line it must not.
  tap_room(20, 20);
  drv.frames(2);
  EXPECT_TRUE(eng::instance_exists<obj_dlg>());
  // The limit is 1200 frames, but the run stops as soon as the quit is requested.
  EXPECT_TRUE(drv.until([] { return eng::platform::quit_requested(); }, 60 * 20));
}

TEST_F(Dialogs, ClosingDuringTheGoodbyeLineKeepsTheGameRunning) {
  open("exit");
  click_room(button_at_slot(2)->x, button_at_slot(2)->y);
  drv.back();
  drv.frames(2);
  EXPECT_FALSE(eng::instance_exists<obj_dlg>());
  // Runs on for 600 frames so that a quit still pending from the closed dialog would show up.
  drv.frames(60 * 10);
  EXPECT_FALSE(eng::platform::quit_requested());
}

TEST_F(Dialogs, ComingSoonRendersItsOwnTextAndReleasesItOnClose) {
  // Holds the previous run's sprite. In the second run the dialog must come with a different one,
  // which shows that the text is rendered anew and not taken from the released sprite.
  eng::SpriteId first{};
  for (int run = 0; run < 2; ++run) {
    obj_dlg* d = open("coming_soon");
    auto* t = eng::instance_first<game::obj_dlg_text>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->spr_text, d->own_text);
    EXPECT_DOUBLE_EQ(t->image_angle, 15);
    EXPECT_NE(t->spr_text, first);
    // The close button moved from the plain frame's corner.
    EXPECT_DOUBLE_EQ(d->ist->x, 512 + 700 * 0.45 - 22 + 36);
    // Worked out, this is 287.5 - 225 + 30 - 20 = 72.5, and the x above is 512 + 315 - 22 + 36 =
    // 841.
    EXPECT_DOUBLE_EQ(d->ist->y, 287.5 - 500 * 0.45 + 30 - 20);
    // Copied before closing, because d must not be read once the dialog has been destroyed.
    first = d->own_text;
    game::scr_ok();
    drv.frames(1);
    EXPECT_FALSE(eng::gfx::sprite_exists(first));
    for (eng::SpriteId s : g().spr_text)
      if (s) EXPECT_TRUE(eng::gfx::sprite_exists(s));  // the shared ones stay
  }
}

TEST_F(Dialogs, MenuBackKeyOpensTheExitDialogOnceAndThenClosesIt) {
  drv.back();
  drv.frames(2);
  // An assertion that stops the test, since the next line reads through the first dialog's
  // pointer.
  ASSERT_EQ(eng::instance_count<obj_dlg>(), 1);
  EXPECT_EQ(eng::instance_first<obj_dlg>()->name, "exit");
  drv.back();
  drv.frames(2);
  EXPECT_EQ(eng::instance_count<obj_dlg>(), 0);
  // A dialog that takes no back key itself still keeps the menu from opening another.
  open("start_lang");
  drv.back();
  drv.frames(2);
  EXPECT_EQ(eng::instance_count<obj_dlg>(), 1);
  EXPECT_EQ(eng::instance_first<obj_dlg>()->name, "start_lang");
}

TEST_F(Dialogs, MenuBackKeyDoesNothingDuringAButtonsPressAnimation) {
  auto* b = eng::instance_create<MenuButton>(200, 200);
  b->sprite_index = eng::gfx::sprite_from_pixels(std::vector<uint8_t>(64 * 64 * 4, 255), 64, 64);
  tap_room(210, 210);
  ASSERT_EQ(b->btn_frozen, 1);
  drv.back();
  // One frame is enough for the key to be handled and short enough that the press animation is
  // still running.
  drv.frames(1);
  EXPECT_EQ(eng::instance_count<obj_dlg>(), 0);
  drv.frames(10);
  ASSERT_EQ(b->btn_frozen, 0);
  // The same key now opens the dialog, so it was the animation that held it back and not some
  // other state of the menu.
  drv.back();
  drv.frames(1);
  EXPECT_EQ(eng::instance_count<obj_dlg>(), 1);
}

}  // namespace
