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

// From draw_bench.cpp: context and frame set-up, and its 2,000-sprite load.
bool bench_draw_open();
void bench_draw_close();
void bench_draw_begin();
void bench_draw_end();
void bench_draw_sprites(int n);

namespace {

namespace fx = eng::fx;
namespace gfx = eng::gfx;

// The headless 1280 x 720 frame of the drawing benchmarks (draw_bench.cpp).
bool open_frame() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  return bench_draw_open();
}

// A soft disk sprite of n x n pixels with its origin at the centre.
eng::SpriteId disk_sprite(int n) {
  std::vector<uint8_t> px(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
      double a = std::fmax(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 0.9);  // clear border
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
  bench_draw_begin();
  gfx::view_set(0, 0, 1280, 720);
}
void frame_end() { bench_draw_end(); }  // waits for the GPU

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
// Arguments: count, repulsion on/off, sprite scale in percent.
void liquid_frame(benchmark::State& state, gfx::PointSpritePath path) {
  if (!open_frame()) return state.SkipWithError("no GL context");
  gfx::set_point_sprite_path(path);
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
  gfx::set_point_sprite_path(gfx::PointSpritePath::automatic);
  bench_draw_close();
}
// As the game draws it (on a software rasteriser: composed on the CPU).
void BM_LiquidFrame(benchmark::State& state) { liquid_frame(state, gfx::PointSpritePath::automatic); }
BENCHMARK(BM_LiquidFrame)->Args({50000, 0, 30})->Args({50000, 1, 30})->Unit(benchmark::kMillisecond)->UseRealTime();
// The same frame with the foam forced through GL points, for comparison.
void BM_LiquidFrameGlPoints(benchmark::State& state) { liquid_frame(state, gfx::PointSpritePath::gl); }
BENCHMARK(BM_LiquidFrameGlPoints)->Args({50000, 0, 30})->Unit(benchmark::kMillisecond)->UseRealTime();

// The draw alone: 50,000 point sprites from fixed arrays through
// gfx::draw_point_sprites (the path liquid_draw takes for square pictures),
// to compare with the raw-GL reference below.
void BM_PointSpritesFrame(benchmark::State& state) {
  if (!open_frame()) return state.SkipWithError("no GL context");
  const int n = int(state.range(0));
  auto spr = disk_sprite(32);
  eng::platform::seed(5);
  std::vector<float> xy(size_t(n) * 2);
  std::vector<uint8_t> rgba(size_t(n) * 4, 255);
  for (int i = 0; i < n; ++i) {
    xy[2 * i] = float(eng::platform::random_range(100, 1180));
    xy[2 * i + 1] = float(eng::platform::random_range(100, 600));
  }
  for (auto _ : state) {
    frame_begin();
    gfx::draw_point_sprites(spr, 0, xy.data(), rgba.data(), n, 9.6, eng::kWhite, 0.9);
    frame_end();
  }
  state.SetItemsProcessed(state.iterations() * n);
  gfx::sprite_delete(spr);
  bench_draw_close();
}
BENCHMARK(BM_PointSpritesFrame)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A busy car-wash frame: the 2,000 sprites of draw_bench, 20,000 foam
// particles and the foam gun's spray (80 particles a frame, about 700 alive).
void sprites_and_foam_frame(benchmark::State& state, gfx::PointSpritePath path) {
  if (!open_frame()) return state.SkipWithError("no GL context");
  gfx::set_point_sprite_path(path);
  auto foam = disk_sprite(32);
  fill_liquid(20000);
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
    bench_draw_sprites(2000);
    fx::liquid_draw(foam, 0, 0.3, eng::kWhite, 0.9);
    fx::draw_all();
    frame_end();
  }
  state.counters["spray"] = fx::particle_count(ps);
  fx::reset_all();
  gfx::sprite_delete(foam);
  gfx::set_point_sprite_path(gfx::PointSpritePath::automatic);
  bench_draw_close();
}
void BM_SpritesAndFoamFrame(benchmark::State& state) {
  sprites_and_foam_frame(state, gfx::PointSpritePath::automatic);
}
BENCHMARK(BM_SpritesAndFoamFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_SpritesAndFoamFrameGlPoints(benchmark::State& state) {
  sprites_and_foam_frame(state, gfx::PointSpritePath::gl);
}
BENCHMARK(BM_SpritesAndFoamFrameGlPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {
// Reference for the budget case: the same frame with the foam drawn as raw GL
// point sprites (what gfx::draw_point_sprites does on a GPU, minus the
// renderer's state handling): one vertex per particle, position and colour
// only. For comparison only: it bypasses the renderer and restores what it
// touches.
void BM_LiquidFrameRawPointsReference(benchmark::State& state) {
  if (!open_frame()) return state.SkipWithError("no GL context");
  const char* vs = "attribute vec2 a_pos; attribute vec4 a_col; varying vec4 v_col; uniform float u_size;\n"
                   "void main(){ gl_Position = vec4(a_pos.x/640.0-1.0, 1.0-a_pos.y/360.0, 0.0, 1.0);"
                   " gl_PointSize = u_size; v_col = a_col; }";
  const char* fs = "precision mediump float; varying vec4 v_col; uniform sampler2D u_tex;\n"
                   "void main(){ gl_FragColor = texture2D(u_tex, gl_PointCoord) * v_col; }";
  auto compile = [](GLenum t, const char* src) {
    GLuint s = glCreateShader(t);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint prog = glCreateProgram();
  glAttachShader(prog, compile(GL_VERTEX_SHADER, vs));
  glAttachShader(prog, compile(GL_FRAGMENT_SHADER, fs));
  glBindAttribLocation(prog, 0, "a_pos");
  glBindAttribLocation(prog, 1, "a_col");
  glLinkProgram(prog);
  GLuint tex, vbo;
  glGenTextures(1, &tex);
  glGenBuffers(1, &vbo);
  std::vector<uint8_t> px(32 * 32 * 4, 255);
  GLint prev_tex = 0, prev_prog = 0, prev_buf = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev_tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindTexture(GL_TEXTURE_2D, GLuint(prev_tex));
  fill_liquid(50000);
  struct V { float x, y; uint32_t c; };
  std::vector<V> verts;
  for (auto _ : state) {
    fx::update_all();
    recycle_liquid(50000);
    frame_begin();
    auto v = fx::liquid_view();
    verts.resize(size_t(v.size()));
    for (int i = 0; i < v.size(); ++i) verts[i] = {v.x[i], v.y[i], 0xe6ffffffu};
    glGetIntegerv(GL_CURRENT_PROGRAM, &prev_prog);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prev_buf);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev_tex);
    glUseProgram(prog);
    glUniform1f(glGetUniformLocation(prog, "u_size"), 9.6f);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V)), verts.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(8));
    glDrawArrays(GL_POINTS, 0, GLsizei(verts.size()));
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(prev_buf));
    glBindTexture(GL_TEXTURE_2D, GLuint(prev_tex));
    glUseProgram(GLuint(prev_prog));
    frame_end();
  }
  glDeleteBuffers(1, &vbo);
  glDeleteTextures(1, &tex);
  glDeleteProgram(prog);
  fx::reset_all();
  bench_draw_close();
}
BENCHMARK(BM_LiquidFrameRawPointsReference)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The bench binary is built from every file in bench/; this main steps aside
// when another file brings its own.
__attribute__((weak)) int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
