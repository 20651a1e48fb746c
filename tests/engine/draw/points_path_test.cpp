// Point sprites look the same whichever way they reach the target: as GL
// points or composed on the CPU.
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "draw_fixture.h"
#include "engine/frame_loop.h"

using namespace drawtest;
namespace gfx = eng::gfx;

namespace {

// 16 x 16: a soft disk whose colour runs red to the right and green
// downwards, so a picture turned, flipped or shifted shows.
eng::SpriteId gradient_disk() {
  constexpr int n = 16;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
      const double a = std::fmax(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
      uint8_t* p = &px[size_t(y * n + x) * 4];
      p[0] = uint8_t(x * 16 + 15);
      p[1] = uint8_t(y * 16 + 15);
      p[2] = 200;
      p[3] = uint8_t(std::lround(std::fmin(1.0, a * 1.6) * 255));
    }
  return gfx::sprite_from_pixels(px, n, n, n / 2.0, n / 2.0);
}

struct Scene {
  const char* name;
  bool app_surface;  // else a user surface, cleared transparent
  bool alpha_test;
  double size;  // room units (pixels on a user surface)
};
void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class PointsPathTest : public DrawTest, public ::testing::WithParamInterface<Scene> {
 protected:
  void TearDown() override {
    gfx::set_point_sprite_path(gfx::PointSpritePath::automatic);
    DrawTest::TearDown();
  }

  // A few hundred overlapping points with their own colours and alphas,
  // tinted and faded, over a background, read back.
  std::vector<uint8_t> render(gfx::PointSpritePath path) {
    gfx::set_point_sprite_path(path);
    const Scene& sc = GetParam();
    eng::SurfaceId target;
    if (sc.app_surface) {
      // 128 x 96 pixels show a moved view 96 x 72 units: 4/3 pixels a unit.
      gfx::frame_begin_draw();
      gfx::view_set(13.5, 7.25, 96, 72);
      gfx::clear(eng::Color(40, 60, 80), 1);
      gfx::set_color(eng::Color(200, 30, 30));
      gfx::draw_rectangle(13.5, 7.25, 60, 80, false);
      target = gfx::application_surface();
    } else {
      target = canvas(90, 70, {0, 0, 0, 0});
      gfx::set_color(eng::Color(30, 200, 30));
      gfx::set_alpha(0.5);
      gfx::draw_rectangle(0, 0, 40, 70, false);
      gfx::set_alpha(1);
    }
    gfx::set_color(eng::kWhite);
    if (sc.alpha_test) gfx::alpha_test(true, 100 / 255.0);

    std::vector<float> xy;
    std::vector<uint8_t> rgba;
    std::srand(11);
    auto rnd = [](double lo, double hi) { return lo + (hi - lo) * (std::rand() / double(RAND_MAX)); };
    const double x0 = sc.app_surface ? 10 : -4, x1 = sc.app_surface ? 115 : 94;
    const double y0 = sc.app_surface ? 4 : -4, y1 = sc.app_surface ? 84 : 74;
    for (int i = 0; i < 300; ++i) {
      xy.push_back(float(rnd(x0, x1)));
      xy.push_back(float(rnd(y0, y1)));
      rgba.push_back(uint8_t(rnd(120, 255)));
      rgba.push_back(uint8_t(rnd(120, 255)));
      rgba.push_back(uint8_t(rnd(0, 255)));
      rgba.push_back(uint8_t(rnd(80, 255)));
    }
    gfx::draw_point_sprites(spr, 0, xy.data(), rgba.data(), 300, sc.size, eng::Color(255, 210, 140), 0.85);
    gfx::alpha_test(false);
    gfx::draw_rectangle(0, 0, 0, 0, false);  // a later batched draw still lands
    if (!sc.app_surface) gfx::surface_reset_target();
    std::vector<uint8_t> px = gfx::surface_pixels(target);
    if (!sc.app_surface) gfx::surface_free(target);
    return px;
  }

  eng::SpriteId spr;
};

TEST_P(PointsPathTest, SoftwareCompositionMatchesGlPoints) {
  spr = gradient_disk();
  const std::vector<uint8_t> gl = render(gfx::PointSpritePath::gl);
  const std::vector<uint8_t> cpu = render(gfx::PointSpritePath::software);
  ASSERT_EQ(gl.size(), cpu.size());
  ASSERT_FALSE(gl.empty());

  // A pixel is off when any channel differs by more than 8.
  const size_t n = gl.size() / 4;
  size_t off = 0, worst = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t d = 0;
    for (int k = 0; k < 4; ++k) d = std::max<size_t>(d, size_t(std::abs(gl[i * 4 + k] - cpu[i * 4 + k])));
    worst = std::max(worst, d);
    off += d > 8;
  }
  EXPECT_LE(off, n / 100) << off << " of " << n << " pixels differ by more than 8 (worst " << worst << ")";

  // Not vacuous: the points cover much of the picture in both.
  const std::vector<uint8_t> bare = [&] {
    gfx::set_point_sprite_path(gfx::PointSpritePath::gl);
    spr = solid(1, 1, {0, 0, 0, 0});  // draws nothing
    return render(gfx::PointSpritePath::gl);
  }();
  size_t covered = 0;
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k)
      if (std::abs(bare[i * 4 + k] - cpu[i * 4 + k]) > 8) {
        ++covered;
        break;
      }
  EXPECT_GE(covered, n / 3);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PointsPathTest,
                         ::testing::Values(Scene{"ViewOnTheApplicationSurface", true, false, 7.3},
                                           Scene{"ClearUserSurface", false, false, 7.3},
                                           Scene{"AlphaTest", true, true, 7.3},
                                           Scene{"LargePoints", false, false, 21.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
