// Room changes: recorded rooms, the crossfade and the blurred slide, read
// back from the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"

namespace {

using eng::testing::Driver;

constexpr int kRed = 100, kBlue = 101, kStriped = 102, kCounting = 103, kPulsing = 104;
constexpr eng::Color kRedColor{220, 30, 30}, kBlueColor{30, 30, 220};

// Paints the whole view in one colour, or in vertical stripes 8 px wide, or
// in a red or a blue that changes every frame (the last one painted kept).
eng::Color g_painted;
class Painter : public eng::Instance {
 public:
  enum Kind { flat, stripes, counting, pulsing };
  Painter(Kind k, eng::Color c) : kind_(k), color_(c) {}
  void on_draw() override {
    eng::Color c = color_;
    if (kind_ == counting) c.r = static_cast<uint8_t>(100 + eng::frame_number() % 100);
    if (kind_ == pulsing) c.b = static_cast<uint8_t>(160 + eng::frame_number() % 10 * 9);
    g_painted = c;
    eng::gfx::clear(c);
    if (kind_ != stripes) return;
    const eng::Rect v = eng::gfx::view_rect();
    eng::gfx::set_color(eng::kBlack);
    const double px = v.width() / eng::gfx::window_width();
    for (double x = v.left; x < v.right; x += 16 * px) eng::gfx::draw_rectangle(x, v.top, x + 8 * px, v.bottom, false);
    eng::gfx::set_color(eng::kWhite);
  }

 private:
  Kind kind_;
  eng::Color color_;
};

// What a new room's first object sees at its creation.
struct Seen {
  int room_pre = 0, room_next = 0;
  bool cache_empty = false;
};
Seen g_seen;

class Witness : public eng::Instance {
 public:
  void on_create() override {
    g_seen = {game::g().room_pre, game::g().room_next_, !game::cached_sprite("spr_t")};
  }
  void on_draw() override {}
};

void add_room(int id, const char* name, Painter::Kind kind, eng::Color c) {
  eng::RoomDef r;
  r.id = id;
  r.name = name;
  r.placed.push_back([] { eng::instance_create<Witness>(0, 0); });
  r.placed.push_back([kind, c] { eng::instance_create<Painter>(0, 0, kind, c); });
  r.creation_code = game::setup_view_start;
  eng::room_define(r);
}

void test_rooms() {
  game::reset_globals();
  add_room(kRed, "rm_red", Painter::flat, kRedColor);
  add_room(kBlue, "rm_blue", Painter::flat, kBlueColor);
  add_room(kStriped, "rm_striped", Painter::stripes, kRedColor);
  add_room(kCounting, "rm_counting", Painter::counting, kRedColor);
  add_room(kPulsing, "rm_pulsing", Painter::pulsing, kBlueColor);
  eng::set_first_room(kRed);
}

struct Rgb {
  int r, g, b;
};
Rgb rgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }

int swaps() { return eng::instance_count<game::obj_swap_room>(); }

// Starts a change between frames and runs the frame in which it was asked
// for (still the old room); the next frame is the transition's first.
void change(Driver& d, int room, int mode) {
  game::room_goto_ext(room, mode, true);
  d.frames(1);
}

TEST(RoomChange, RecordsBothRoomsBeforeTheNewRoomIsCreated) {
  Driver d(test_rooms);
  d.frames(3);
  game::loadSprite("UI/logo.png", "spr_t");
  change(d, kBlue, game::kSwapFade);
  EXPECT_EQ(d.room(), kBlue);
  EXPECT_EQ(g_seen.room_pre, kRed);
  EXPECT_EQ(g_seen.room_next, kBlue);
  EXPECT_TRUE(g_seen.cache_empty);
}

TEST(RoomChange, CrossfadeMixesTheOldScreenWithTheNewRoomForTenFrames) {
  Driver d(test_rooms);
  d.frames(3);
  const int cx = 640, cy = 360;
  ASSERT_EQ(d.screen_pixel(cx, cy), 0xFFDC1E1Eu);
  change(d, kBlue, game::kSwapFade);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(swaps(), 1);
    EXPECT_FALSE(eng::gfx::app_surface_draw_enabled());
    d.frames(1);
    // The new room at opacity k / 10 over the old screen.
    const Rgb p = rgb(d.screen_pixel(cx, cy));
    const double t = k / 10.0;
    EXPECT_NEAR(p.r, kRedColor.r * (1 - t) + kBlueColor.r * t, 3);
    EXPECT_NEAR(p.b, kRedColor.b * (1 - t) + kBlueColor.b * t, 3);
    // Same mix in the corners: the pictures cover the whole drawn area.
    EXPECT_EQ(d.screen_pixel(1, 1), d.screen_pixel(cx, cy));
    EXPECT_EQ(d.screen_pixel(1278, 718), d.screen_pixel(cx, cy));
  }
  EXPECT_EQ(swaps(), 0);
  EXPECT_TRUE(eng::gfx::app_surface_draw_enabled());
  d.frames(1);
  EXPECT_EQ(d.screen_pixel(cx, cy), 0xFF1E1EDCu);
}

TEST(RoomChange, SnapshotIsTheScreenAsLastDrawnBeforeTheChange) {
  Driver d(test_rooms);
  eng::set_first_room(kCounting);
  d.frames(5);
  const uint32_t last = d.screen_pixel(300, 300);
  change(d, kBlue, game::kSwapFade);
  // The old room kept counting in the frame of the change; the screen did not.
  EXPECT_EQ(d.screen_pixel(300, 300), last);
  d.frames(1);
  EXPECT_EQ(d.screen_pixel(300, 300), last);
}

// One row of the screen as last presented.
std::vector<Rgb> row(const Driver& d, int y) {
  const std::vector<uint8_t> px = d.screen();
  const int w = eng::gfx::window_width();
  std::vector<Rgb> out;
  for (int x = 0; x < w; ++x) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    out.push_back({px[i], px[i + 1], px[i + 2]});
  }
  return out;
}

// Column of the first pixel of the new (blue) room, or the width.
int seam(const std::vector<Rgb>& r) {
  for (size_t x = 0; x < r.size(); ++x)
    if (r[x].b > 150) return static_cast<int>(x);
  return static_cast<int>(r.size());
}

// Difference between the brightest and the darkest red along a span of the
// old (striped) room.
int stripe_contrast(const std::vector<Rgb>& row, int x0) {
  int lo = 255, hi = 0;
  for (int x = x0; x < x0 + 32; ++x) {
    const int r = row[x].r;
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  return hi - lo;
}

TEST(RoomChange, SlideBringsTheNewRoomInFromTheRightThroughABlurForTwentyFiveFrames) {
  Driver d(test_rooms);
  eng::set_first_room(kStriped);
  d.frames(3);
  const int y = 360, w = eng::gfx::window_width();
  const int sharp = stripe_contrast(row(d, y), 100);
  ASSERT_GT(sharp, 200);
  change(d, kBlue, game::kSwapSlide);

  std::vector<int> seams, contrast;
  for (int k = 0; k < 25; ++k) {
    EXPECT_EQ(swaps(), 1) << k;
    d.frames(1);
    const std::vector<Rgb> r = row(d, y);
    seams.push_back(seam(r));
    contrast.push_back(stripe_contrast(r, 40));
  }
  EXPECT_EQ(swaps(), 0);

  // Nothing of the new room at the start, nearly all of it at the end, the
  // seam moving steadily to the left.
  EXPECT_EQ(seams.front(), w);
  EXPECT_LT(seams.back(), w / 50);
  for (int k = 1; k < 25; ++k) EXPECT_LE(seams[k], seams[k - 1]) << k;
  EXPECT_GT(seams[12], w / 4);
  EXPECT_LT(seams[12], w * 3 / 4);

  // No blur at the start, the most in the middle: the stripes wash out.
  EXPECT_GT(contrast[0], sharp - 10);
  EXPECT_LT(contrast[12], sharp / 2);
  EXPECT_LT(contrast[12], contrast[2]);

  d.frames(1);
  EXPECT_EQ(d.screen_pixel(10, y), 0xFF1E1EDCu);
  EXPECT_EQ(d.screen_pixel(w / 2, y), 0xFF1E1EDCu);
}

// Outside the aspect range the drawn area is letterboxed: on the first frame
// of either transition the old screen stays where it was (not squeezed into
// the drawn area with its bars), and the bars stay black.
TEST(RoomChange, OnALetterboxedWindowTheOldScreenStaysInPlace) {
  for (const char* window : {"1500x500", "700x700"}) {
    for (int mode : {game::kSwapFade, game::kSwapSlide}) {
      for (int room : {kStriped, kRed}) {
        SCOPED_TRACE(std::string(window) + " mode " + std::to_string(mode) + " room " + std::to_string(room));
        Driver d(test_rooms, {"--window", window});
        eng::set_first_room(room);
        d.frames(3);
        const eng::Rect area = eng::gfx::app_surface_window_rect();
        const int w = eng::gfx::window_width(), h = eng::gfx::window_height();
        ASSERT_TRUE(area.left > 50 || area.top > 50) << "not letterboxed";
        const std::vector<uint8_t> before = d.screen();
        change(d, kBlue, mode);
        d.frames(1);  // the new room at opacity 0, or not slid in yet
        const std::vector<uint8_t> first = d.screen();
        auto red = [&](const std::vector<uint8_t>& px, int x, int y) { return px[(size_t(y) * w + x) * 4]; };
        if (room == kStriped) {
          // The slide may have moved or blurred it by a pixel or two, no more.
          int least = w * h;
          for (int shift = -2; shift <= 2; ++shift) {
            int differ = 0;
            for (int y = 0; y < h; ++y)
              for (int x = std::max(0, -shift); x < std::min(w, w - shift); ++x)
                differ += std::abs(int(red(before, x + shift, y)) - int(red(first, x, y))) > 100;
            least = std::min(least, differ);
          }
          EXPECT_LT(least, w * h / 50) << "the old screen moved or was squeezed";
        } else {
          const int cx = w / 2, cy = h / 2;
          for (auto [x, y] : {std::pair{int(area.left) + 2, cy}, std::pair{int(area.right) - 3, cy},
                              std::pair{cx, int(area.top) + 2}, std::pair{cx, int(area.bottom) - 3}})
            EXPECT_GT(red(first, x, y), 200) << "black band at " << x << "," << y;
        }
        for (auto [x, y] : {std::pair{1, h / 2}, std::pair{w - 2, h / 2}, std::pair{w / 2, 1}, std::pair{w / 2, h - 2}})
          if (!area.contains(x, y)) {
            EXPECT_EQ(d.screen_pixel(x, y) & 0xFFFFFF, 0u) << "bar at " << x << "," << y;
          }
        d.frames(8);  // half-way: the bars stay black
        for (auto [x, y] : {std::pair{1, h / 2}, std::pair{w - 2, h / 2}, std::pair{w / 2, 1}, std::pair{w / 2, h - 2}})
          if (!area.contains(x, y)) {
            EXPECT_EQ(d.screen_pixel(x, y) & 0xFFFFFF, 0u) << "bar at " << x << "," << y;
          }
        d.frames(30);
        EXPECT_EQ(swaps(), 0);
      }
    }
  }
}

// The slide draws only the part of the new room it shows: on every frame the
// new room reaches the drawn area's right edge (where the blur reads past
// what is shown) as painted in that very frame, top to bottom, and the bars
// of a wide window stay black.
TEST(RoomChange, EveryFrameOfTheSlideShowsTheNewRoomAsDrawnInThatFrame) {
  for (const char* window : {"1280x720", "1500x500"}) {
    SCOPED_TRACE(window);
    Driver d(test_rooms, {"--window", window});
    eng::set_first_room(kStriped);
    d.frames(3);
    const eng::Rect area = eng::gfx::app_surface_window_rect();
    const int w = eng::gfx::window_width(), cy = int(area.top + area.bottom) / 2;
    const int right = int(area.right) - 1;
    change(d, kPulsing, game::kSwapSlide);
    int checked = 0;
    for (int k = 0; k < 25; ++k) {
      SCOPED_TRACE(k);
      d.frames(1);
      const std::vector<Rgb> r = row(d, cy);
      const int s = seam(r);
      if (s > right - 80) continue;  // the blurred seam is still near the edge
      ++checked;
      for (int y : {int(area.top), cy, int(area.bottom) - 1})
        for (int x : {right, right - 30}) {
          const Rgb p = rgb(d.screen_pixel(x, y));
          EXPECT_NEAR(p.b, g_painted.b, 3) << x << "," << y;
          EXPECT_NEAR(p.r, g_painted.r, 3) << x << "," << y;
        }
      if (area.right < w - 2) {
        EXPECT_EQ(d.screen_pixel(int(area.right) + 1, cy) & 0xFFFFFF, 0u);
        EXPECT_EQ(d.screen_pixel(w - 1, cy) & 0xFFFFFF, 0u);
        EXPECT_EQ(d.screen_pixel(int(area.left) - 2, cy) & 0xFFFFFF, 0u);
      }
    }
    EXPECT_GT(checked, 12);
  }
}

TEST(RoomChange, ASecondChangeDuringATransitionRunsItsOwnTransition) {
  Driver d(test_rooms);
  d.frames(3);
  change(d, kBlue, game::kSwapFade);
  d.frames(4);
  change(d, kRed, game::kSwapSlide);
  EXPECT_EQ(swaps(), 2);
  d.frames(5);  // the first one ends here
  EXPECT_EQ(swaps(), 1);
  EXPECT_FALSE(eng::gfx::app_surface_draw_enabled());
  d.frames(20);
  EXPECT_EQ(swaps(), 0);
  EXPECT_TRUE(eng::gfx::app_surface_draw_enabled());
  d.frames(1);
  EXPECT_EQ(d.screen_pixel(640, 360), 0xFFDC1E1Eu);
}

}  // namespace
