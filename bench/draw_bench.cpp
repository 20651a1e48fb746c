// Sprite drawing: a 1280 x 720 headless frame of many sprites from one
// texture page, against the same sprites through SDL's own 2D renderer.
//
// Other benchmarks reuse the frame: call bench_draw_open() once, then
// bench_draw_sprites_frame(n) with extra drawing between
// bench_draw_begin() / bench_draw_end().
#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/draw.h"
#include "engine/storage.h"
#include "engine/frame_loop.h"

namespace gfx = eng::gfx;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kFrames = 4, kCell = 64;

struct Placed {
  double x, y, angle, scale;
  int frame;
};

std::vector<Placed> placements(int n) {
  std::vector<Placed> out;
  uint32_t r = 12345;
  auto next = [&r] {
    r = r * 1664525u + 1013904223u;
    return (r >> 8) / double(1 << 24);
  };
  for (int i = 0; i < n; ++i)
    out.push_back({next() * kW, next() * kH, next() * 360, 0.5 + next(), int(next() * kFrames)});
  return out;
}

// One texture page: four 64 x 64 frames of soft discs in different colours.
std::vector<uint8_t> page_pixels() {
  std::vector<uint8_t> px(size_t(kCell * kFrames) * kCell * 4);
  for (int f = 0; f < kFrames; ++f)
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        uint8_t* p = &px[(size_t(y) * kCell * kFrames + f * kCell + x) * 4];
        const double d = std::hypot(x - 31.5, y - 31.5) / 32;
        p[0] = uint8_t(80 + 50 * f);
        p[1] = uint8_t(200 - 40 * f);
        p[2] = uint8_t(120);
        p[3] = uint8_t(d >= 1 ? 0 : 255 * (1 - d * d));
      }
  return px;
}

eng::SpriteId g_page;

}  // namespace

// shown: the frame goes to the window as on a device (copied into it and
// swapped); headless, it stays in the engine's window frame.
bool bench_draw_open(bool shown) {
  gfx::WindowConfig cfg;
  cfg.width = kW;
  cfg.height = kH;
  cfg.headless = !shown;
  if (!gfx::init(cfg)) return false;
  // The page goes through a PNG file and the asset folders like a real one.
  const auto dir = std::filesystem::temp_directory_path() / "draw_bench_assets";
  std::filesystem::create_directories(dir);
  if (!gfx::save_png((dir / "page.png").string(), page_pixels(), kCell * kFrames, kCell)) return false;
  eng::storage::assets::add_root(dir);
  g_page = gfx::sprite_load("page.png", kFrames, 32, 32);
  return bool(g_page);
}

bool bench_draw_open() { return bench_draw_open(false); }

void bench_draw_close() { gfx::shutdown(); }

void bench_draw_begin() { gfx::frame_begin_draw(); }

void bench_draw_end() {
  gfx::frame_draw_window();
  gfx::frame_present();
  glFinish();  // count the GPU's work, not only the queueing
}

// Draws n sprites of the page with the frame's placements.
void bench_draw_sprites(int n) {
  static std::vector<Placed> cache;
  if (int(cache.size()) != n) cache = placements(n);
  gfx::SpriteDraw d;
  for (const Placed& p : cache) {
    d.frame = p.frame;
    d.x = p.x;
    d.y = p.y;
    d.xscale = d.yscale = p.scale;
    d.angle = p.angle;
    gfx::draw_sprite(g_page, d);
  }
}

void bench_draw_sprites_frame(int n) {
  bench_draw_begin();
  bench_draw_sprites(n);
  bench_draw_end();
}

namespace {

void ensure_headless() {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void BM_EngineSprites(benchmark::State& state) {
  ensure_headless();
  if (!bench_draw_open()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int n = int(state.range(0));
  bench_draw_sprites_frame(n);  // warm up
  for (auto _ : state) bench_draw_sprites_frame(n);
  state.counters["sprites"] = n;
  bench_draw_close();
}
BENCHMARK(BM_EngineSprites)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rotated, scaled sprites through SDL_Renderer on its own window.
struct SdlSide {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Texture* tex = nullptr;
  SDL_GLContext gl = nullptr;  // the renderer's own, when it is a GL one
  std::vector<Placed> placed;
  std::string error;

  SdlSide(int n, bool software) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // filtered like ours
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    win = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | (software ? 0 : SDL_WINDOW_OPENGL));
    ren = win ? SDL_CreateRenderer(win, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) : nullptr;
    if (!ren) {
      error = SDL_GetError();
      return;
    }
    if (!software) gl = SDL_GL_GetCurrentContext();
    auto px = page_pixels();
    tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kCell * kFrames, kCell);
    SDL_UpdateTexture(tex, nullptr, px.data(), kCell * kFrames * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    placed = placements(n);
  }
  ~SdlSide() {
    if (tex) SDL_DestroyTexture(tex);
    if (ren) SDL_DestroyRenderer(ren);
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  std::string name() const {
    SDL_RendererInfo info{};
    if (ren) SDL_GetRendererInfo(ren, &info);
    return info.name ? info.name : "";
  }
  void make_current() const {
    if (gl) SDL_GL_MakeCurrent(win, gl);
  }
  void frame() {
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    for (const Placed& p : placed) {
      const SDL_Rect src{p.frame * kCell, 0, kCell, kCell};
      const SDL_FRect dst{float(p.x - 32 * p.scale), float(p.y - 32 * p.scale), float(kCell * p.scale),
                          float(kCell * p.scale)};
      SDL_RenderCopyExF(ren, tex, &src, &dst, -p.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(ren);
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(ren, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);  // waits for the frame
  }
};

void BM_SdlRendererSprites(benchmark::State& state) {
  ensure_headless();
  SdlSide sdl(int(state.range(0)), state.range(1) != 0);
  if (!sdl.ren) {
    state.SkipWithError(sdl.error.c_str());
    return;
  }
  state.SetLabel(sdl.name());
  sdl.frame();
  for (auto _ : state) sdl.frame();
  state.counters["sprites"] = double(state.range(0));
}
BENCHMARK(BM_SdlRendererSprites)->Args({0, 0})->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Ours against SDL's GL renderer in the same run, frame for frame in turn, so
// that a busy machine weighs on both alike; the second argument 1 presents
// our frames to the window as on a device. Counters: each side's median
// frame and ours / SDL (below 1: ours is faster), and each side's median time
// on the calling thread (building and handing over the frame; the software
// rasteriser fills on its own threads).
void BM_OursOverSdl(benchmark::State& state) {
  ensure_headless();
  const int n = int(state.range(0));
  if (!bench_draw_open(state.range(1) != 0)) {
    state.SkipWithError("no GL context");
    return;
  }
  SDL_Window* our_win = SDL_GL_GetCurrentWindow();
  SDL_GLContext our_gl = SDL_GL_GetCurrentContext();
  {
    SdlSide sdl(n, false);
    if (!sdl.ren || !sdl.gl) {
      state.SkipWithError(sdl.error.c_str());
    } else {
      state.SetLabel(sdl.name());
      std::vector<double> ours, theirs, ours_cpu, theirs_cpu;
      auto thread_ms = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
      };
      // Wall time of the frame; its time on this thread goes to `cpu`.
      auto timed = [&](auto&& f, std::vector<double>& cpu) {
        const double c0 = thread_ms();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        cpu.push_back(thread_ms() - c0);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      };
      SDL_GL_MakeCurrent(our_win, our_gl);
      bench_draw_sprites_frame(n);  // warm up both
      sdl.make_current();
      sdl.frame();
      for (auto _ : state) {
        SDL_GL_MakeCurrent(our_win, our_gl);
        ours.push_back(timed([&] { bench_draw_sprites_frame(n); }, ours_cpu));
        sdl.make_current();
        theirs.push_back(timed([&] { sdl.frame(); }, theirs_cpu));
      }
      SDL_GL_MakeCurrent(our_win, our_gl);
      state.counters["ours_ms"] = median(ours);
      state.counters["sdl_ms"] = median(theirs);
      state.counters["ours_over_sdl"] = median(ours) / std::max(1e-9, median(theirs));
      state.counters["ours_cpu_ms"] = median(ours_cpu);
      state.counters["sdl_cpu_ms"] = median(theirs_cpu);
      state.counters["sprites"] = n;
    }
  }
  bench_draw_close();
}
BENCHMARK(BM_OursOverSdl)->Args({0, 0})->Args({2000, 0})->Args({0, 1})->Args({2000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
