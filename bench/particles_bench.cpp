// Particle and liquid timings: simulation alone, and whole headless frames
// (1280 x 720, drawing finished on the GPU before the clock stops).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/draw.h"
#include "engine/particles.h"
#include "engine/platform.h"

namespace {

namespace fx = eng::fx;
namespace gfx = eng::gfx;

bool gl_ready() {
  static bool ok = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return gfx::init({.width = 1280, .height = 720, .headless = true});
  }();
  return ok;
}

// A soft disk sprite of n x n pixels with its origin at the centre.
eng::SpriteId disk_sprite(int n) {
  std::vector<uint8_t> px(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
      double a = std::fmax(0.0, 1.0 - std::sqrt(dx * dx + dy * dy));
      uint8_t* p = &px[(size_t(y) * n + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(std::lround(std::fmin(1.0, a * 2) * 255));
    }
  return gfx::sprite_from_pixels(px, n, n, n / 2.0, n / 2.0);
}

// n foam particles over the middle of the screen, falling slowly, with a
// delete box at the bottom that recycles them to the top, as the car wash's
// foam runs down the vehicle.
void fill_liquid(int n) {
  fx::reset_all();
  eng::platform::seed(99);
  fx::liquid_configure({.radius = 1, .max_count = n, .damping = 0.02, .gravity_x = 0, .gravity_y = 0.05});
  for (int i = 0; i < n; ++i)
    fx::liquid_create(eng::platform::random_range(100, 1180), eng::platform::random_range(100, 600), 0,
                      eng::platform::random_range(0, 2));
}

void recycle_liquid(int n) {
  int gone = fx::liquid_delete_in_box(-10000, 600, 10000, 10000);
  for (int i = 0; i < gone && fx::liquid_count() < n; ++i)
    fx::liquid_create(eng::platform::random_range(100, 1180), eng::platform::random_range(100, 140));
}

void frame_begin() {
  gfx::frame_begin_draw();
  gfx::view_set(0, 0, 1280, 720);
}
void frame_end() {
  gfx::frame_draw_window();
  gfx::frame_present();
  glFinish();
}

void BM_LiquidStep(benchmark::State& state) {
  const int n = int(state.range(0));
  fill_liquid(n);
  fx::liquid_set_repulsion(state.range(1) ? 0.3 : 0);
  for (auto _ : state) {
    fx::liquid_update();
    recycle_liquid(n);
  }
  state.SetItemsProcessed(state.iterations() * n);
  fx::reset_all();
}
BENCHMARK(BM_LiquidStep)->Args({50000, 0})->Args({50000, 1})->Unit(benchmark::kMillisecond);

// The budget case: update and draw 50,000 foam particles in one frame.
void BM_LiquidFrame(benchmark::State& state) {
  if (!gl_ready()) return state.SkipWithError("no GL context");
  const int n = int(state.range(0));
  auto spr = disk_sprite(32);
  fill_liquid(n);
  fx::liquid_set_repulsion(state.range(1) ? 0.3 : 0);
  for (auto _ : state) {
    fx::update_all();
    recycle_liquid(n);
    frame_begin();
    fx::liquid_draw(spr, 0, state.range(2) / 100.0, eng::kWhite, 0.9);
    frame_end();
  }
  state.SetItemsProcessed(state.iterations() * n);
  fx::reset_all();
  gfx::sprite_delete(spr);
}
BENCHMARK(BM_LiquidFrame)->Args({50000, 0, 30})->Args({50000, 0, 1})->Args({0, 0, 30})->Args({20000,0,30})->Unit(benchmark::kMillisecond);

// A busy car-wash frame: 2,000 sprites plus 20,000 foam particles plus the
// foam gun's spray (80 particles a frame, about 800 alive).
void BM_SpritesAndFoamFrame(benchmark::State& state) {
  if (!gl_ready()) return state.SkipWithError("no GL context");
  auto big = disk_sprite(64);
  auto foam = disk_sprite(32);
  fill_liquid(20000);
  struct P { double x, y, a; };
  std::vector<P> sprites(2000);
  for (auto& s : sprites)
    s = {eng::platform::random_range(0, 1280), eng::platform::random_range(0, 720), eng::platform::random(360)};
  auto ps = fx::system_create(-101);
  auto em = fx::emitter_create(ps);
  auto a = fx::type_create(fx::ParticleType{}
                               .set_sprite(foam, false, false, true)
                               .set_size(0.05, 0.05, 0, 0.2)
                               .set_speed(15, 25, -1, 1)
                               .set_direction(150, 270, 2)
                               .set_life(5, 15));
  auto b = fx::type_create(*fx::type_get(a));
  fx::type_get(b)->set_direction(160, 280, -2);
  fx::emitter_line(ps, em, 825, 230, 725, 190);
  for (auto _ : state) {
    fx::emitter_burst(ps, em, a, 40);
    fx::emitter_burst(ps, em, b, 40);
    fx::update_all();
    recycle_liquid(20000);
    frame_begin();
    for (auto& s : sprites) gfx::draw_sprite(big, {.frame = 0, .x = s.x, .y = s.y, .angle = s.a});
    fx::liquid_draw(foam, 0, 0.3, eng::kWhite, 0.9);
    fx::draw_all();
    frame_end();
  }
  state.counters["spray"] = fx::particle_count(ps);
  fx::reset_all();
  gfx::sprite_delete(big);
  gfx::sprite_delete(foam);
}
BENCHMARK(BM_SpritesAndFoamFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// The bench binary is built from every file in bench/; this main steps aside
// when another file brings its own.
__attribute__((weak)) int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
namespace {
void BM_ExpQuads(benchmark::State& state) {
  if (!gl_ready()) return state.SkipWithError("no GL context");
  auto spr = disk_sprite(32);
  fill_liquid(50000);
  for (auto _ : state) {
    frame_begin();
    auto v = fx::liquid_view();
    for (int i = 0; i < v.size(); ++i) gfx::draw_sprite(spr, {.frame = 0, .x = v.x[i], .y = v.y[i], .xscale = 0.01, .yscale = 0.01});
    frame_end();
  }
  fx::reset_all();
}
BENCHMARK(BM_ExpQuads)->Unit(benchmark::kMillisecond);
}
namespace {
void BM_ExpOneTriangle(benchmark::State& state) {
  if (!gl_ready()) return state.SkipWithError("no GL context");
  auto spr = disk_sprite(32);
  fill_liquid(50000);
  std::vector<gfx::Vertex> verts;
  for (auto _ : state) {
    frame_begin();
    auto v = fx::liquid_view();
    verts.resize(size_t(v.size()) * 3);
    const double w = 32 * 0.3;
    for (int i = 0; i < v.size(); ++i) {
      double x0 = v.x[i] - w / 2, y0 = v.y[i] - w / 2;
      verts[i * 3] = {x0, y0, 0, 0};
      verts[i * 3 + 1] = {x0 + 2 * w, y0, 2, 0};
      verts[i * 3 + 2] = {x0, y0 + 2 * w, 0, 2};
    }
    gfx::draw_triangles(verts, spr, 0);
    frame_end();
  }
  fx::reset_all();
}
BENCHMARK(BM_ExpOneTriangle)->Unit(benchmark::kMillisecond);
}
