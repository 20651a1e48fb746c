// Coverage and layers of the wash vehicle: the foam phase's 84 % end (counted
// from the points marked before a frame's marking) and the 98 % rule, the
// grid counts of a known silhouette, the silhouette's alpha limit, and the
// dirt and soap layers read back from their pictures and from the screen.
#include "wash_fixture.h"

#include "engine/draw.h"

namespace {

using namespace wash_test;
namespace gfx = eng::gfx;

// ---- the foam thresholds, through the real loop ------------------------------------

struct ShareCase {
  const char* name;
  int marked;       // of 200 points, marked before the gun is held
  int under_cone;   // unmarked points where the cone stands
  int end_frame;    // the cone's run (0: its first) in which the foam phase ends
  bool forced;      // the 98 % rule: every point marked, the gun sent away
};

class FoamShare : public WashTest, public ::testing::WithParamInterface<ShareCase> {
 protected:
  FoamShare() { extra_args = {"--window", "320x180"}; }
};

TEST_P(FoamShare, TheFoamPhaseEndsOnceByThePointsMarkedBeforeTheFrame) {
  const ShareCase& c = GetParam();
  enter(1, 1);
  ASSERT_TRUE(wait_for([&] { return gun(); }));
  game::obj_gwash_pistol* gw = gun();
  down(gw->x, gw->y);
  drv->frames(1);
  ASSERT_EQ(gw->md, 1);
  // 200 points: the marked ones and the rest far from the gun, and those
  // under the cone, which stands 100 left of and 20 above the gun.
  std::vector<game::GridPoint> pts;
  for (int i = 0; i < c.marked; ++i) pts.push_back({-500.0 - i, 10, 1});
  for (int i = 0; i < c.under_cone; ++i) pts.push_back({gw->x - 100 + (i % 3), gw->y - 20 + (i / 3) % 3, 0});
  while (pts.size() < 200) pts.push_back({-500, 900.0 + pts.size(), 0});
  vehicle()->llist = pts;
  const size_t cone_point = static_cast<size_t>(c.marked);

  int run = -1, ended_at = -1;
  for (int f = 0; f < 10 && ended_at < 0; ++f) {
    drv->frames(1);
    if (run < 0 && vehicle()->llist[cone_point].state == 1) run = 0;
    else if (run >= 0) ++run;
    if (controller()->mode == 2) ended_at = run;
  }
  ASSERT_GE(run, 0) << "the cone never marked the point under it";
  EXPECT_EQ(ended_at, c.end_frame);
  drv->frames(5);
  EXPECT_EQ(events_with("3_end_soap").size(), 1u);
  EXPECT_EQ(events_with("0_hint_soap").size(), 1u);
  ASSERT_NE(gun(), nullptr);
  EXPECT_EQ(gun()->finish, 1);
  EXPECT_EQ(gun()->busy, 1);  // sent away, by the gantry or the 98 % rule
  const auto open = std::count_if(vehicle()->llist.begin(), vehicle()->llist.end(),
                                  [](const game::GridPoint& p) { return p.state == 0; });
  EXPECT_EQ(open == 0, c.forced);
  up(gw->x, gw->y);
  drv->frames(1);
}

const ShareCase kShares[] = {
    // 167 before the first run: it marks the 168th but does not count it.
    {"JustBelowWaitsAFrame", 167, 1, 1, false},
    {"ExactlyAtTheLimit", 168, 1, 0, false},
    // From 80 % a single run marks 36 more: the next run counts 98 %.
    {"OneRunPastNinetyEight", 160, 36, 1, true},
};
INSTANTIATE_TEST_SUITE_P(Wash, FoamShare, ::testing::ValuesIn(kShares),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- grids and the silhouette's alpha limit ---------------------------------------------

class Silhouette : public WashTest {
 protected:
  Silhouette() { extra_args = {"--window", "320x180"}; }
};

TEST_F(Silhouette, GridsCountThePointsOnAKnownShape) {
  // A 1024 x 1024 picture, opaque on x 100..299, y 200..259 and on a single
  // pixel at (600, 480), worn with its top-left at the room origin.
  std::vector<uint8_t> px(1024 * 1024 * 4, 0);
  auto solid = [&](int x, int y) { px[(size_t(y) * 1024 + size_t(x)) * 4 + 3] = 255; };
  for (int y = 200; y < 260; ++y)
    for (int x = 100; x < 300; ++x) solid(x, y);
  solid(600, 480);
  const eng::SpriteId s = gfx::sprite_from_pixels(px, 1024, 1024, 512, 512);
  eng::collision::sprite_collision_mask(s, true, game::obj_wash_ts::kMaskTolerance, true);
  auto* wearer = eng::instance_create<eng::Instance>(512, 512);
  wearer->sprite_index = s;
  struct Row {
    double spacing;
    size_t count;
    double first_x, first_y;
  };
  // Fine: x 120..288 (8 columns) by y 216, 240; the lone pixel is on both
  // grids (600 = 25 x 24, 480 = 20 x 24 = 6 x 80). Coarse: x 160, 240 at
  // y 240, and the pixel (7.5 x 80 is no multiple: it is not).
  for (const Row& r : {Row{game::kFineGrid, 8 * 2 + 1, 120, 216}, Row{game::kCoarseGrid, 2, 160, 240}}) {
    SCOPED_TRACE(r.spacing);
    const auto grid = game::coverage_grid(*wearer, r.spacing);
    ASSERT_EQ(grid.size(), r.count);
    EXPECT_EQ(grid.front().x, r.first_x);
    EXPECT_EQ(grid.front().y, r.first_y);
    for (const auto& p : grid) EXPECT_EQ(p.state, 0);
    // Column by column: x never goes back.
    for (size_t i = 1; i < grid.size(); ++i) EXPECT_GE(grid[i].x, grid[i - 1].x);
  }
  wearer->destroy();
  gfx::sprite_delete(s);
}

TEST_F(Silhouette, OnlyPixelsOfAlpha160OrMoreMakeIt) {
  struct Row {
    uint8_t alpha;
    bool kept;
  };
  const Row rows[] = {{100, false}, {159, false}, {160, true}, {161, true}, {255, true}};
  std::vector<uint8_t> px(std::size(rows) * 4, 255);
  for (size_t i = 0; i < std::size(rows); ++i) px[i * 4 + 3] = rows[i].alpha;
  const eng::SpriteId s = gfx::sprite_from_pixels(px, static_cast<int>(std::size(rows)), 1);
  const eng::SurfaceId canvas = gfx::surface_create(8, 1);
  gfx::surface_set_target(canvas);
  gfx::clear(eng::kBlack, 0);
  gfx::alpha_test(true, game::obj_wash_ts::kSilhouetteAlpha);
  gfx::draw_sprite(s, 0, 0, 0);
  gfx::alpha_test(false);
  gfx::surface_reset_target();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const uint32_t a = gfx::surface_pixel(canvas, static_cast<int>(i), 0) >> 24;
    EXPECT_EQ(a != 0, rows[i].kept) << int(rows[i].alpha);
  }
  gfx::surface_free(canvas);
  gfx::sprite_delete(s);
}

// ---- the layers ---------------------------------------------------------------------------

class Layers : public WashTest {};

TEST_F(Layers, DirtAndFilmLieOnlyOnTheVehicleAndGoLeftOfTheCutLine) {
  enter(1, 1);
  game::obj_wash_ts* v = vehicle();
  ASSERT_NE(v, nullptr);
  // The pictures: the dirt colour everywhere, both layers' alpha only where
  // the vehicle's setup pose shows (2 units of leeway at its edges).
  const auto dirt = gfx::sprite_pixels(v->dirt.get());
  const auto soap = gfx::sprite_pixels(v->soap.get());
  ASSERT_EQ(dirt.size(), size_t(1024) * 575 * 4);
  ASSERT_EQ(soap.size(), dirt.size());
  auto near_pose = [&](int x, int y) {
    for (int dy = -2; dy <= 2; dy += 2)
      for (int dx = -2; dx <= 2; dx += 2)
        if (eng::skel::pose_hit(*v, x + dx + 0.5, y + dy + 0.5)) return true;
    return false;
  };
  int dirty = 0;
  for (int y = 0; y < 575; y += 5)
    for (int x = 0; x < 1024; x += 5) {
      const size_t i = (size_t(y) * 1024 + size_t(x)) * 4;
      if (dirt[i + 3] > 0) {
        ++dirty;
        EXPECT_EQ(dirt[i], 51);
        EXPECT_EQ(dirt[i + 1], 31);
        EXPECT_EQ(dirt[i + 2], 13);
        EXPECT_TRUE(near_pose(x, y)) << "dirt off the vehicle at " << x << "," << y;
      }
      if (soap[i + 3] > 0) EXPECT_TRUE(near_pose(x, y)) << "film off the vehicle at " << x << "," << y;
    }
  EXPECT_GT(dirty, 1000);

  // On the screen: with the cut line at x 500, a spot left of it still shows
  // dirt and one right of it the vehicle's own colour. Both spots are
  // coarse grid points (dirt stamps) on the truck's body and cab.
  const double y = 320;
  ASSERT_TRUE(eng::skel::pose_hit(*v, 400, y));
  ASSERT_TRUE(eng::skel::pose_hit(*v, 640, y));
  auto spot = [&](double rx) {
    auto [wx, wy] = drv->room_to_window(rx, y);
    return drv->screen_pixel(static_cast<int>(wx), static_cast<int>(wy));
  };
  auto brightness = [](uint32_t p) { return int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255); };
  drv->frames(1);
  const uint32_t left_dirty = spot(400), right_dirty = spot(640);
  v->dirt_x = 500;
  drv->frames(1);
  EXPECT_EQ(spot(400), left_dirty);
  EXPECT_GT(brightness(spot(640)), brightness(right_dirty) + 60);
  const uint32_t clean = spot(640);
  // Scrubbed: no dirt anywhere.
  v->dirt_x = 0;
  drv->frames(1);
  EXPECT_GT(brightness(spot(400)), brightness(left_dirty) + 60);
  EXPECT_EQ(spot(640), clean);
}

}  // namespace
