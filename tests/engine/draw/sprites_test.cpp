/*
 * Checks how sprites are placed, tinted, loaded, batched and deleted by drawing them into small
 * surfaces and reading pixels back. Pictures come from a byte array, as one frame, or from PNG
 * files written to a temporary folder that the test registers as an asset root. Asset roots, the
 * recent log and the draw-call and decode counts outlive a single call, so tests clear them or
 * compare with a value taken beforehand.
 */
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <filesystem>

#include "draw_fixture.h"
#include "tests/game/support/temp_dir.h"
#include "engine/draw/internal.h"
#include "engine/platform.h"
#include "engine/storage.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

// A 4 x 2 sprite with origin (xo, yo) is drawn at (x, y); box is what it must cover, with right
// and bottom one past the last pixel.
struct Placement {
  const char* name;
  double xo, yo, x, y, xs, ys, angle;
  eng::Rect box;
};

void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }

class SpritePlacement : public DrawTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(SpritePlacement, LandsWhereExpected) {
  const Placement& p = GetParam();
  eng::SpriteId spr = solid(4, 2, {255, 0, 0, 255}, p.xo, p.yo);
  eng::SurfaceId s = canvas(32, 32);
  gfx::SpriteDraw d;
  d.x = p.x;
  d.y = p.y;
  d.xscale = p.xs;
  d.yscale = p.ys;
  d.angle = p.angle;
  gfx::draw_sprite(spr, d);
  eng::Rect box;
  ASSERT_TRUE(gfx::surface_opaque_box(s, 0.5, &box));
  EXPECT_DOUBLE_EQ(box.left, p.box.left);
  EXPECT_DOUBLE_EQ(box.top, p.box.top);
  EXPECT_DOUBLE_EQ(box.right, p.box.right);
  EXPECT_DOUBLE_EQ(box.bottom, p.box.bottom);
}

// The origin is the fixed point of every scale and turn. In origin_turned the sprite reaches 2
// left and right and 1 up and down of its origin; turned by 90 about (10, 10) that becomes x 9 to
// 11 and y 8 to 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePlacement,
    ::testing::Values(Placement{"plain", 0, 0, 10, 5, 1, 1, 0, {10, 5, 14, 7}},
                      Placement{"origin", 2, 1, 10, 5, 1, 1, 0, {8, 4, 12, 6}},
                      Placement{"scaled", 0, 0, 10, 5, 2, 3, 0, {10, 5, 18, 11}},
                      Placement{"mirrored", 0, 0, 10, 5, -1, 1, 0, {6, 5, 10, 7}},
                      Placement{"flipped", 0, 0, 10, 5, 1, -1, 0, {10, 3, 14, 5}},
                      // counter-clockwise on screen: the sprite's +x points up
                      Placement{"turned90", 0, 0, 10, 10, 1, 1, 90, {10, 6, 12, 10}},
                      Placement{"turned180", 0, 0, 10, 10, 1, 1, 180, {6, 8, 10, 10}},
                      Placement{"origin_turned", 2, 1, 10, 10, 1, 1, 90, {9, 8, 11, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, MirroringSwapsSides) {
  // left half red, right half green
  std::vector<uint8_t> px(4 * 1 * 4, 255);
  for (int x = 0; x < 4; ++x) {
    px[x * 4 + 0] = x < 2 ? 255 : 0;
    px[x * 4 + 1] = x < 2 ? 0 : 255;
    px[x * 4 + 2] = 0;
  }
  // With the origin at column 2, drawn at x 8 and mirrored, source column c lands on pixel 9 - c:
  // green column 3 on 6, red column 0 on 9.
  eng::SpriteId spr = gfx::sprite_from_pixels(px, 4, 1, 2, 0);
  eng::SurfaceId s = canvas(16, 4);
  gfx::SpriteDraw d;
  d.x = 8;
  d.xscale = -1;
  gfx::draw_sprite(spr, d);
  EXPECT_TRUE(near(pixel(s, 6, 0), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 9, 0), {255, 0, 0, 255}));
}

TEST_F(DrawTest, TintAndFrames) {
  // two frames side by side: white, then grey
  std::vector<uint8_t> px(4 * 2 * 4, 255);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x)
      for (int k = 0; k < 3; ++k) px[(y * 4 + x) * 4 + k] = 100;
  eng::SpriteId spr = gfx::sprite_from_pixels(px, 4, 2);
  ASSERT_TRUE(spr);
  // Raw pixels given without a frame count are one frame, so the whole 4-pixel width is drawn and
  // x 3 shows the grey half.
  EXPECT_EQ(gfx::sprite_frames(spr), 1);
  eng::SurfaceId s = canvas(8, 8);
  gfx::SpriteDraw d;
  d.color = eng::Color(255, 0, 128);
  gfx::draw_sprite(spr, d);
  EXPECT_TRUE(near(pixel(s, 0, 0), {255, 0, 128, 255}));
  // The tint multiplies each channel: 100 * 255 / 255 = 100, 100 * 0 = 0 and 100 * 128 / 255 is
  // about 50.
  EXPECT_TRUE(near(pixel(s, 3, 1), {100, 0, 50, 255}));
}

TEST_F(DrawTest, LoadsPngFramesThroughAssets) {
  test_support::TempDir tmp("draw-png");
  const auto dir = tmp.dir();
  std::filesystem::create_directories(dir / "pics");
  // 6x2: three frames red, green, blue
  std::vector<uint8_t> px(6 * 2 * 4, 255);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x)
      for (int k = 0; k < 3; ++k) px[(y * 6 + x) * 4 + k] = (x / 2 == k) ? 255 : 0;
  ASSERT_TRUE(gfx::save_png((dir / "pics/strip.png").string(), px, 6, 2));
  // Roots are shared between tests, so old ones go first and the folder is dropped again at the
  // end.
  eng::storage::assets::clear_roots();
  eng::storage::assets::add_root(dir);
  eng::SpriteId spr = gfx::sprite_load("pics/strip.png", 3, 1, 1);
  ASSERT_TRUE(spr);
  EXPECT_EQ(gfx::sprite_width(spr), 2);
  EXPECT_EQ(gfx::sprite_height(spr), 2);
  EXPECT_EQ(gfx::sprite_frames(spr), 3);
  EXPECT_EQ(gfx::sprite_xorigin(spr), 1);
  const auto f2 = gfx::sprite_pixels(spr, 2);
  ASSERT_EQ(f2.size(), 2u * 2 * 4);
  EXPECT_TRUE(near(pixel_of(f2, 2, 1, 1), {0, 0, 255, 255}, 0));
  eng::SurfaceId s = canvas(8, 8);
  gfx::draw_sprite(spr, 1, 4, 4);  // green frame, origin (1,1)
  EXPECT_TRUE(near(pixel(s, 3, 3), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 4, 4), {0, 255, 0, 255}));
  EXPECT_EQ(pixel(s, 5, 5)[3], 0);
  EXPECT_FALSE(gfx::sprite_load("pics/missing.png"));
  eng::storage::assets::clear_roots();
}

TEST_F(DrawTest, APictureLoadedAgainIsAFreshLoadWithoutASecondDecode) {
  test_support::TempDir tmp("draw-reload");
  const auto dir = tmp.dir();
  std::vector<uint8_t> px(4 * 2 * 4, 0);
  for (int x = 1; x < 3; ++x) px[(1 * 4 + x) * 4 + 3] = px[(1 * 4 + x) * 4] = 255;  // red, row 1, x 1..2
  ASSERT_TRUE(gfx::save_png((dir / "pic.png").string(), px, 4, 2));
  eng::storage::assets::clear_roots();
  eng::storage::assets::add_root(dir);
  eng::SpriteId first = gfx::sprite_load("pic.png");
  ASSERT_TRUE(first);
  const uint64_t decodes = gfx::picture_decodes();
  gfx::sprite_set_origin(first, 2, 1);  // the caller's own change, not the file's
  const auto pixels = gfx::sprite_pixels(first);
  gfx::sprite_delete(first);

  eng::SpriteId again = gfx::sprite_load("pic.png");
  ASSERT_TRUE(again);
  // The new load has its own id, but the decode count stays put: the pixels decoded before outlive
  // the deleted sprite.
  EXPECT_NE(again, first);
  EXPECT_EQ(gfx::picture_decodes(), decodes);  // uploaded, not decoded
  EXPECT_EQ(gfx::sprite_xorigin(again), 0);
  EXPECT_EQ(gfx::sprite_yorigin(again), 0);
  EXPECT_EQ(gfx::sprite_pixels(again), pixels);  // from the decoded pixels, as drawn:
  eng::SurfaceId s = canvas(4, 2);
  gfx::draw_sprite(again, 0, 0, 0);
  EXPECT_TRUE(near(pixel(s, 1, 1), {255, 0, 0, 255}));
  EXPECT_EQ(pixel(s, 0, 0)[3], 0);

  // A file changed on disk is decoded anew.
  px[0] = px[3] = 255;
  // The top-left pixel turns from clear to opaque red while the sprite in again still exists; the
  // one extra decode shows that the old pixels are not reused for the changed file.
  ASSERT_TRUE(gfx::save_png((dir / "pic.png").string(), px, 4, 2));
  eng::SpriteId changed = gfx::sprite_load("pic.png");
  EXPECT_EQ(gfx::picture_decodes(), decodes + 1);
  EXPECT_EQ(gfx::sprite_pixels(changed)[3], 255);
  eng::storage::assets::clear_roots();
}

TEST_F(DrawTest, PlaceholderIsFixedAndNeverDeleted) {
  const eng::SpriteId p = gfx::sprite_placeholder();
  gfx::sprite_delete(p);
  ASSERT_TRUE(gfx::sprite_exists(p));
  EXPECT_EQ(gfx::sprite_width(p), 64);
  EXPECT_EQ(gfx::sprite_height(p), 64);
  const auto px = gfx::sprite_pixels(p);
  // Squares are 8 pixels wide: (8, 0) is one square on and black, (8, 8) is one on both ways and
  // magenta again.
  EXPECT_TRUE(near(pixel_of(px, 64, 0, 0), {255, 0, 255, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, 64, 8, 0), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, 64, 8, 8), {255, 0, 255, 255}, 0));
  gfx::shutdown();
  gfx::WindowConfig cfg;
  cfg.headless = true;
  ASSERT_TRUE(gfx::init(cfg));
  // Ordinary sprite ids die with shutdown; this one must come back the same, so code may keep it
  // across a restart.
  EXPECT_EQ(gfx::sprite_placeholder(), p);
  EXPECT_TRUE(gfx::sprite_exists(p));
}

TEST_F(DrawTest, DeletedSpritesAreGoneForGood) {
  eng::SpriteId spr = solid(2, 2, {255, 255, 255, 255});
  eng::SurfaceId s = canvas(4, 4);
  gfx::draw_sprite(spr, 0, 0, 0);
  // The first draw must still show, so deleting may not take the texture from draws already
  // queued; the second, with a dead id, draws nothing.
  gfx::sprite_delete(spr);  // after a draw that is still batched
  gfx::draw_sprite(spr, 0, 2, 2);
  EXPECT_FALSE(gfx::sprite_exists(spr));
  EXPECT_EQ(gfx::sprite_width(spr), 0);
  EXPECT_EQ(pixel(s, 0, 0)[3], 255);
  EXPECT_EQ(pixel(s, 3, 3)[3], 0);
  // a new sprite never takes the old id
  EXPECT_NE(solid(2, 2, {0, 0, 0, 255}), spr);
}

TEST_F(DrawTest, SkeletalSpriteKeepsDataAndBox) {
  // The pointer is only stored and handed back here, so an int serves. The deleter casts back to
  // int, the type that was allocated, because deleting through another type is undefined.
  auto data = std::shared_ptr<eng::SkeletonData>(reinterpret_cast<eng::SkeletonData*>(new int(7)),
                                                  [](eng::SkeletonData* p) { delete reinterpret_cast<int*>(p); });
  eng::SpriteId spr = gfx::sprite_from_skeleton(data, 120, 80, 60, 70);
  ASSERT_TRUE(gfx::sprite_is_skeletal(spr));
  EXPECT_EQ(gfx::sprite_skeleton(spr), data);
  EXPECT_EQ(gfx::sprite_width(spr), 120);
  EXPECT_EQ(gfx::sprite_yorigin(spr), 70);
  EXPECT_FALSE(gfx::sprite_is_skeletal(solid(1, 1, {0, 0, 0, 255})));
}

TEST_F(DrawTest, SilhouetteAndGrey) {
  std::vector<uint8_t> px = {200, 100, 50, 255, 200, 100, 50, 128};
  eng::SpriteId spr = gfx::sprite_from_pixels(px, 2, 1);
  eng::SurfaceId s = canvas(4, 4);
  // Without blending the half-clear pixel keeps its own alpha of 128 in the surface.
  gfx::blend_enable(false);
  gfx::SpriteDraw d;
  d.color = eng::Color(0, 128, 0);
  gfx::draw_sprite_silhouette(spr, d);
  EXPECT_TRUE(near(pixel(s, 0, 0), {0, 128, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 1, 0), {0, 128, 0, 128}));
  d.color = eng::kWhite;
  d.y = 2;
  gfx::draw_sprite_grey(spr, d);
  const Px g = pixel(s, 0, 2);
  // All three channels are compared with g[0], so this checks that they are equal, and the next
  // line checks the level: 59.8 + 58.7 + 5.7 = 124.2.
  EXPECT_TRUE(near(g, {g[0], g[0], g[0], 255}));
  EXPECT_NEAR(g[0], 0.299 * 200 + 0.587 * 100 + 0.114 * 50, 2);
}

TEST_F(DrawTest, SameTextureSpritesShareOneDrawCall) {
  eng::SpriteId a = solid(2, 2, {255, 0, 0, 255});
  eng::SpriteId b = solid(2, 2, {0, 255, 0, 255});
  eng::SurfaceId s = canvas(64, 64);
  gfx::surface_pixels(s);  // flushes
  auto& state = eng::gfx::detail::st();
  const int before = state.draw_calls;
  for (int i = 0; i < 100; ++i) gfx::draw_sprite(a, 0, i % 60, i / 2);
  gfx::surface_pixels(s);
  EXPECT_EQ(state.draw_calls - before, 1);
  // The two sprites have separate textures and alternate, so every one of the 10 draws breaks the
  // batch: 1 + 10 = 11.
  for (int i = 0; i < 10; ++i) gfx::draw_sprite(i % 2 ? a : b, 0, i, 0);
  gfx::surface_pixels(s);
  EXPECT_EQ(state.draw_calls - before, 11);
}

TEST_F(DrawTest, InitAgainAfterShutdownStartsClean) {
  eng::SpriteId spr = solid(2, 2, {255, 0, 0, 255});
  eng::SurfaceId s = gfx::surface_create(8, 8);
  gfx::set_alpha(0.5);
  gfx::shutdown();
  gfx::WindowConfig cfg;
  cfg.width = 64;
  cfg.height = 32;
  cfg.headless = true;
  ASSERT_TRUE(gfx::init(cfg));
  EXPECT_FALSE(gfx::sprite_exists(spr));
  EXPECT_FALSE(gfx::surface_exists(s));
  EXPECT_EQ(gfx::get_alpha(), 1);
  EXPECT_EQ(gfx::window_width(), 64);
  EXPECT_EQ(gfx::surface_width(gfx::application_surface()), 64);
  eng::SurfaceId c = canvas(4, 4);
  gfx::draw_sprite(solid(1, 1, {0, 0, 255, 255}), 0, 1, 1);
  EXPECT_TRUE(near(pixel(c, 1, 1), {0, 0, 255, 255}));
}

}  // namespace

// A file may claim a picture far larger than itself: the claim is checked
// before anything is decoded (a 60000x60000 claim must not reach the decoder),
// and only PNG files are pictures.
TEST_F(DrawTest, PicturesBeyondTheSizeLimitOrNotPngAreRefusedBeforeDecoding) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("draw_big_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "pics");
  const std::string small = (dir / "pics/small.png").string();
  ASSERT_TRUE(gfx::save_png(small, std::vector<uint8_t>(4 * 4 * 4, 200), 4, 4));
  std::string png;
  {
    std::ifstream in(small, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(gfx::picture_size(png, &w, &h));
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(h, 4u);
  // Overwrites the width at byte 16 and the height at byte 20 of the PNG header, big-endian: 60000
  // is 00 00 EA 60. The header's checksum is left as it was, so the size message expected below
  // means that the size is judged before the checksum.
  auto claim = [&](uint32_t cw, uint32_t ch) {
    std::string b = png;
    for (int i = 0; i < 4; ++i) {
      b[16 + i] = static_cast<char>(cw >> (24 - 8 * i));
      b[20 + i] = static_cast<char>(ch >> (24 - 8 * i));
    }
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  // The limit holds for each side by itself: one pixel over is refused even when the other side is
  // 4.
  const Case cases[] = {
      {"60000x60000", claim(60000, 60000), "60000x60000 is beyond the limit"},
      {"one pixel too wide", claim(gfx::kMaxPictureSide + 1, 4), "beyond the limit"},
      {"one pixel too tall", claim(4, gfx::kMaxPictureSide + 1), "beyond the limit"},
      {"no pixels", claim(0, 4), "beyond the limit"},
      {"a bitmap named .png", std::string("BM") + std::string(60, '\0'), "not a PNG picture"},
      {"empty", "", "not a PNG picture"},
      {"signature only", png.substr(0, 8), "not a PNG picture"},
  };
  eng::storage::assets::clear_roots();
  eng::storage::assets::add_root(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "pics/bad.png", std::ios::binary) << c.bytes;
    // Otherwise a line logged for the previous case, which has the same file name, could pass for
    // this one.
    eng::platform::clear_recent_log();
    EXPECT_FALSE(gfx::sprite_load("pics/bad.png"));
    bool found = false;
    for (const auto& line : eng::platform::recent_log())
      found = found || (line.find("pics/bad.png") != std::string::npos && line.find(c.logged) != std::string::npos);
    EXPECT_TRUE(found);
  }
  // The untouched picture still loads from the same folder, so the refusals above are due to the
  // bytes.
  EXPECT_TRUE(gfx::sprite_load("pics/small.png"));
  eng::storage::assets::clear_roots();
  std::filesystem::remove_all(dir);
}
