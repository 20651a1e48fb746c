// Depth is a real number: an instance at another's depth + 0.1 is drawn just
// behind it, in the normal and the end-of-drawing pass, whatever the
// creation order. Read back from the presented frame.
#include <gtest/gtest.h>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/testing.h"

using namespace eng;

namespace {

// A filled square of one colour, drawn in the normal or the end pass.
struct Square : Instance {
  Color c;
  bool at_end = false;
  Square(Color col, bool end) : c(col), at_end(end) {}
  void paint() {
    gfx::set_color(c);
    gfx::set_alpha(1);
    gfx::draw_rectangle(x, y, x + 99, y + 99, false);
  }
  void on_draw() override {
    if (!at_end) paint();
  }
  void on_draw_end() override {
    if (at_end) paint();
  }
};

bool g_end_pass = false;

// Front (depth -100) is made first, then the one just behind it
// (-100 + 0.1), then the one behind both (-99): with whole depths and ties
// by creation, "just behind" would land in front.
void install_layers() {
  RoomDef r;
  r.id = 0;
  r.name = "rm_layers";
  r.placed.push_back([] {
    const bool e = g_end_pass;
    instance_create_depth<Square>(300, 200, -100, Color(0, 0, 255), e);      // front, x 300..399
    instance_create_depth<Square>(250, 200, -100 + 0.1, Color(0, 255, 0), e);  // just behind, 250..349
    instance_create_depth<Square>(200, 200, -99, Color(255, 0, 0), e);       // behind, 200..299
  });
  room_define(std::move(r));
  set_first_room(0);
}

uint32_t rgb_at(eng::testing::Driver& d, double rx, double ry) {
  auto [wx, wy] = d.room_to_window(rx, ry);
  return d.screen_pixel(int(wx), int(wy)) & 0xFFFFFF;
}

}  // namespace

TEST(Depth, FractionalDepthDrawsJustBehindInBothPasses) {
  for (bool end_pass : {false, true}) {
    SCOPED_TRACE(end_pass ? "end of drawing" : "normal drawing");
    g_end_pass = end_pass;
    eng::testing::Driver d(install_layers, {"--window", "1024x575"});
    ASSERT_TRUE(d.ok());
    gfx::view_set(0, 0, 1024, 575);
    d.frames(2);
    EXPECT_EQ(rgb_at(d, 225, 250), 0xFF0000u);  // only the one behind
    EXPECT_EQ(rgb_at(d, 275, 250), 0x00FF00u);  // just-behind covers behind
    EXPECT_EQ(rgb_at(d, 325, 250), 0x0000FFu);  // front covers just-behind
    EXPECT_EQ(rgb_at(d, 375, 250), 0x0000FFu);
    world_reset();
  }
}
