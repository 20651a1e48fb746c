/*
 * Drives the input module with injected calls and hand-built SDL events, then reads back finger
 * and key state. Events wait in a queue and take effect at snapshot(), which also renews the
 * one-frame pressed and released flags, so a test feeds events, takes a snapshot and then checks.
 * The state belongs to the module, not to an object, which is why the fixture resets it before and
 * after each test.
 */
#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/frame_loop.h"

namespace in = eng::input;

namespace {

class InputTest : public ::testing::Test {
 protected:
  // With no mapper set, room coordinates equal window pixels, so tests can expect the injected
  // numbers back unchanged.
  void SetUp() override {
    in::set_window_to_room(nullptr);
    in::set_window_size(0, 0);
    in::reset();
  }
  void TearDown() override {
    in::set_window_to_room(nullptr);
    in::reset();
  }

  static void feed(const SDL_Event& e) { in::handle_sdl_event(&e); }
  // SDL gives finger positions as fractions of the window, so x and y run from 0 to 1 here and
  // become pixels through the window size: 0.5 of a width of 800 is 400.
  static SDL_Event touch(uint32_t type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.windowID = 12345;  // no such window: the stored size is used
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // A nonzero which matters only for SDL_TOUCH_MOUSEID, the id SDL puts on mouse events it makes
  // up from touches.
  static SDL_Event mouse_button(uint32_t type, int x, int y, uint32_t which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event key(uint32_t type, SDL_Keycode sym, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = static_cast<uint8_t>(repeat);
    return e;
  }
};

// Groups the three flags so that one EXPECT_EQ compares a finger's whole state; the stream
// operator below makes a mismatch readable in the test output.
struct Flags {
  bool down, pressed, released;
  bool operator==(const Flags&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "{down " << f.down << ", pressed " << f.pressed << ", released " << f.released << "}";
}
Flags flags(int f) { return {in::finger(f).down, in::finger(f).pressed, in::finger(f).released}; }

}  // namespace

TEST_F(InputTest, FrameFlagsFollowTheEventsOfEachFrame) {
  enum Step { down, up };
  const struct {
    const char* what;
    std::vector<Step> events;
    Flags want;
  } cases[] = {
      {"nothing", {}, {false, false, false}},
      {"down", {down}, {true, true, false}},
      {"down and up in one frame", {down, up}, {false, true, true}},
      {"tap then down again", {down, up, down}, {true, true, true}},
  };
  for (const auto& c : cases) {
    in::reset();
    // No snapshot comes between the steps, so they all fall into one frame. That is how {down, up,
    // down} ends with all three flags true.
    for (Step s : c.events) (s == down ? in::inject_down : in::inject_up)(0, 10, 20);
    EXPECT_EQ(flags(0), (Flags{false, false, false})) << c.what << ": nothing applies before the snapshot";
    in::snapshot();
    EXPECT_EQ(flags(0), c.want) << c.what;
  }

  // Across frames: held, then released, then idle.
  in::reset();
  in::inject_down(0, 1, 1);
  in::snapshot();
  // This second snapshot has no new events, so pressed drops while down stays.
  in::snapshot();
  EXPECT_EQ(flags(0), (Flags{true, false, false})) << "held";
  in::inject_up(0, 5, 6);
  in::snapshot();
  EXPECT_EQ(flags(0), (Flags{false, false, true}));
  EXPECT_EQ(in::finger(0).x, 5);
  EXPECT_EQ(in::finger(0).y, 6);
  in::snapshot();
  EXPECT_EQ(flags(0), (Flags{false, false, false}));
}

TEST_F(InputTest, FiveFingersAreIndependent) {
  // Every finger gets its own coordinates, so an event landing in the wrong slot would show in the
  // x values checked below.
  for (int f = 0; f < in::kFingers; ++f) in::inject_down(f, 100.0 * f, 7.0 * f);
  in::snapshot();
  in::inject_up(2, 200, 14);
  in::inject_move(4, 401, 29);
  in::snapshot();
  for (int f = 0; f < in::kFingers; ++f) {
    EXPECT_EQ(in::finger(f).down, f != 2) << f;
    EXPECT_EQ(in::finger(f).released, f == 2) << f;
    EXPECT_FALSE(in::finger(f).pressed) << f;
  }
  EXPECT_EQ(in::finger(4).x, 401);
  EXPECT_EQ(in::finger(3).x, 300);
  EXPECT_FALSE(in::finger(5).down) << "out of range reads as an idle finger";
  EXPECT_FALSE(in::finger(-1).down);
}

TEST_F(InputTest, MapperTurnsWindowPixelsIntoRoomCoordinates) {
  // A view scaled by one half with a 40-pixel letterbox on the left.
  in::set_window_to_room([](double wx, double wy) { return eng::Vec2{(wx - 40) * 2, wy * 2}; });
  // Window x 140 maps to (140 - 40) * 2 = 200 and y 30 maps to 60, while wx and wy keep the
  // unmapped pixels.
  in::inject_down(1, 140, 30);
  in::snapshot();
  EXPECT_EQ(in::finger(1).x, 200);
  EXPECT_EQ(in::finger(1).y, 60);
  EXPECT_EQ(in::finger(1).wx, 140);
  EXPECT_EQ(in::finger(1).wy, 30);
}

TEST_F(InputTest, TouchEventsUseWindowSizeAndKeepTheirSlot) {
  in::set_window_size(800, 600);
  // SDL finger ids are arbitrary numbers, so slots go by arrival: 9001 becomes finger 0 and 77
  // becomes finger 1.
  feed(touch(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
  feed(touch(SDL_FINGERDOWN, 77, 0.1f, 0.1f));
  in::snapshot();
  EXPECT_TRUE(in::finger(0).pressed);
  EXPECT_EQ(in::finger(0).wx, 400);
  EXPECT_EQ(in::finger(0).wy, 150);
  EXPECT_TRUE(in::finger(1).pressed);

  // The first touch lifts; a new touch takes the free slot, the second keeps its own.
  feed(touch(SDL_FINGERUP, 9001, 0.5f, 0.25f));
  // Slot 0 is freed and taken again within one frame, hence released and pressed together. Its wx
  // of 0.75 * 800 = 600 belongs to the new touch.
  feed(touch(SDL_FINGERDOWN, 5, 0.75f, 0.5f));
  feed(touch(SDL_FINGERMOTION, 77, 0.25f, 0.5f));
  in::snapshot();
  EXPECT_TRUE(in::finger(0).released);
  EXPECT_TRUE(in::finger(0).pressed);
  EXPECT_EQ(in::finger(0).wx, 600);
  EXPECT_TRUE(in::finger(1).down);
  EXPECT_FALSE(in::finger(1).pressed);
  EXPECT_EQ(in::finger(1).wx, 200);
}

TEST_F(InputTest, MouseIsFingerZeroAndSyntheticTouchMouseIsIgnored) {
  // SDL can report one touch both as a finger event and as a mouse event; taking both would count
  // it twice.
  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID));
  in::snapshot();
  EXPECT_FALSE(in::finger(0).pressed);

  feed(mouse_button(SDL_MOUSEBUTTONDOWN, 10, 20));
  in::snapshot();
  EXPECT_TRUE(in::finger(0).pressed);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 30;
  move.motion.y = 40;
  feed(move);
  // The lift carries its own position, so x ends at 31 and not at the 30 of the motion event
  // queued before it.
  feed(mouse_button(SDL_MOUSEBUTTONUP, 31, 41));
  in::snapshot();
  EXPECT_EQ(flags(0), (Flags{false, false, true}));
  EXPECT_EQ(in::finger(0).x, 31);
}

TEST_F(InputTest, BackKeyAndNamedKeys) {
  for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK}) {
    feed(key(SDL_KEYDOWN, sym));
    in::snapshot();
    EXPECT_TRUE(in::back_pressed()) << SDL_GetKeyName(sym);
    feed(key(SDL_KEYUP, sym));
    in::snapshot();
    EXPECT_FALSE(in::back_pressed()) << "only in the frame of the press";
  }

  feed(key(SDL_KEYDOWN, SDLK_PAGEUP));
  in::snapshot();
  EXPECT_TRUE(in::key_pressed("PageUp"));
  EXPECT_TRUE(in::key_down("PageUp"));
  EXPECT_FALSE(in::back_pressed());
  feed(key(SDL_KEYDOWN, SDLK_PAGEUP, /*repeat=*/1));
  in::snapshot();
  EXPECT_FALSE(in::key_pressed("PageUp")) << "auto-repeat is not a new press";
  EXPECT_TRUE(in::key_down("PageUp"));
  feed(key(SDL_KEYUP, SDLK_PAGEUP));
  in::snapshot();
  EXPECT_FALSE(in::key_down("PageUp"));

  in::inject_back();
  in::inject_key("Keypad 1");
  in::snapshot();
  EXPECT_TRUE(in::back_pressed());
  EXPECT_TRUE(in::key_pressed("Keypad 1"));
  EXPECT_FALSE(in::key_pressed("Keypad 0"));
}

TEST_F(InputTest, ResetForgetsHeldFingersAndQueuedEvents) {
  in::inject_down(0, 1, 1);
  in::snapshot();
  // At the reset finger 0 is already held, while finger 1 and Tab are still waiting in the queue,
  // so both kinds of state are covered.
  in::inject_down(1, 1, 1);
  in::inject_key("Tab");
  in::reset();
  in::snapshot();
  EXPECT_FALSE(in::finger(0).down);
  EXPECT_FALSE(in::finger(1).pressed);
  EXPECT_FALSE(in::key_pressed("Tab"));
  // The lift of a finger that was held before the reset is no release.
  in::inject_up(0, 1, 1);
  in::snapshot();
  EXPECT_FALSE(in::finger(0).released);
}
