// Window and GL context, the view, the application surface, the frame steps
// and window read-back.
//
// The window is drawn into one of two offscreen frames; presenting copies
// it to the real window and keeps it as "the last presented frame" for
// read-back and screen pictures, whatever the video driver does with the
// real back buffer after a swap.
#include <SDL_image.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "engine/frame_loop.h"

namespace eng::gfx::detail {

State& st() {
  static State s;
  return s;
}

uint32_t next_id() {
  static uint32_t n = 1;  // 1 is the placeholder sprite
  return ++n;
}

void app_surface_sync(bool read) {
  State& s = st();
  if (read) {
    s.app_read_at = s.presents;
    s.app_read_ever = true;
  }
  if (s.app_in_window < 0 || !s.ready) return;
  Surface* app = surface_ptr(s.app_surface);
  Surface* win = s.win_fbo[s.app_in_window].get();
  flush();
  // While the room is still being drawn into the window the surface only
  // gets a copy of it so far; afterwards it holds the frame for good.
  if (!s.app_direct) s.app_in_window = -1;
  if (!app || !win) return;
  glBindFramebuffer(GL_FRAMEBUFFER, win->fbo);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, app->tex->id);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, std::min(app->w, win->w), std::min(app->h, win->h));
}

Surface* app_surface_for_read() {
  app_surface_sync(true);
  return surface_ptr(st().app_surface);
}

}  // namespace eng::gfx::detail

#if defined(__SANITIZE_ADDRESS__)
// The GL driver keeps some of its memory until the process ends and is
// unloaded when the context goes. Sanitizer builds keep every library loaded
// (see pin_loaded_libraries), so the leak checker can name the driver and
// these suppressions can leave its memory out of the report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:/dri/\n"
         "leak:libgallium\n"
         "leak:libglapi.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libLLVM\n"
         "leak:libdrm\n"
         "leak:libgbm.so\n";
}
#endif

namespace eng::gfx {
using namespace detail;

namespace {

// Sanitizer builds: marks every shared library loaded so far (the GL driver
// among them, opened with the context) as never to be unloaded.
void pin_loaded_libraries() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

void make_window_frames() {
  State& s = st();
  for (auto& f : s.win_fbo) f = make_surface(s.win_w, s.win_h);
}

void reset_state() {
  State& s = st();
  s.color = kWhite;
  s.alpha = 1;
  s.user_shader = 0;
  s.blend = BlendState{};
  s.mask = {true, true, true, true};
  s.alpha_ref = -1;
  s.font = {};
  s.halign = HAlign::left;
  s.valign = VAlign::top;
  s.target_stack.clear();
  s.window_base = false;
  s.presented = false;
  s.app_draw = true;
  s.app_direct = false;
  s.app_in_window = -1;
  s.presents = 0;
  s.app_read_at = 0;
  s.app_read_ever = false;
  s.app_clip = false;
  s.win_clear_skip = false;
  s.batch_state = DrawState{};
  s.target = Target{};
  s.bound_program = 0;
  s.verts.clear();
  s.indices.clear();
}

// Copies a window frame to the real window (y flipped: GL's window origin
// is its bottom-left).
void blit_to_window(const Surface& f) {
  State& s = st();
  int dw = s.win_w, dh = s.win_h;
  SDL_GL_GetDrawableSize(s.window, &dw, &dh);
  DrawState d;
  d.texture = f.tex->id;
  d.tex_w = f.w;
  d.tex_h = f.h;
  d.shader = s.default_shader;
  d.blend.enabled = false;
  Target t;
  t.fbo = 0;
  t.w = dw;
  t.h = dh;
  t.sx = double(dw) / f.w;
  t.sy = -double(dh) / f.h;  // flips
  t.oy = f.h;
  flush();
  s.batch_state = d;
  s.target = t;
  const float whole[4] = {0, 0, 1, 1};
  BatchVertex v[4] = {make_vertex(0, 0, 0, 0, whole, kWhite, 1), make_vertex(f.w, 0, 1, 0, whole, kWhite, 1),
                      make_vertex(0, f.h, 0, 1, whole, kWhite, 1), make_vertex(f.w, f.h, 1, 1, whole, kWhite, 1)};
  push_quad(v);
  flush();
}

}  // namespace

bool init(const WindowConfig& cfg) {
  State& s = st();
  if (s.ready) shutdown();
  if (cfg.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "gfx init: %s\n", SDL_GetError());
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL;
  flags |= cfg.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
  s.window = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, cfg.width), std::max(1, cfg.height), flags);
  if (!s.window) {
    std::fprintf(stderr, "gfx window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  s.gl = SDL_GL_CreateContext(s.window);
  if (!s.gl) {
    std::fprintf(stderr, "gfx context: %s\n", SDL_GetError());
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  pin_loaded_libraries();
  SDL_GL_MakeCurrent(s.window, s.gl);
  SDL_GL_SetSwapInterval(cfg.headless ? 0 : 1);
  s.ready = true;
  s.headless = cfg.headless;
  s.win_w = std::max(1, cfg.width);
  s.win_h = std::max(1, cfg.height);
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  s.has_minmax = ext && std::strstr(ext, "GL_EXT_blend_minmax");
  reset_state();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  sprites_init();
  shaders_init();
  make_window_frames();
  const uint32_t app = next_id();
  s.surfaces[app] = make_surface(s.win_w, s.win_h);
  s.app_surface = SurfaceId{app};
  s.vx = s.vy = 0;
  s.vw = s.win_w;
  s.vh = s.win_h;
  return true;
}

void shutdown() {
  State& s = st();
  if (!s.ready) return;
  flush();
  s.vbuffers.clear();
  s.fonts.clear();
  sprites_shutdown();
  s.surfaces.clear();
  for (auto& f : s.win_fbo) f.reset();
  shaders_shutdown();
  points_shutdown();
  glDeleteBuffers(1, &s.vbo);
  glDeleteBuffers(1, &s.ibo);
  s.vbo = s.ibo = 0;
  s.ready = false;  // GL objects below are gone with the context
  SDL_GL_DeleteContext(s.gl);
  SDL_DestroyWindow(s.window);
  s.gl = nullptr;
  s.window = nullptr;
  s.app_surface = {};
  reset_state();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int window_width() { return st().win_w; }
int window_height() { return st().win_h; }

void window_resize(int w, int h) {
  State& s = st();
  if (!s.ready) return;
  w = std::max(1, w);
  h = std::max(1, h);
  if (w == s.win_w && h == s.win_h) return;
  app_surface_sync(false);
  flush();
  SDL_SetWindowSize(s.window, w, h);
  s.win_w = w;
  s.win_h = h;
  // Keep the last presented frame until the next one is presented.
  auto kept = std::move(s.win_fbo[1 - s.win_draw]);
  make_window_frames();
  if (kept) s.win_fbo[1 - s.win_draw] = std::move(kept);
}

void swap_window() {
  State& s = st();
  if (!s.ready) return;
  flush();
  SDL_GL_SwapWindow(s.window);
}

// ---- view and application surface ---------------------------------------

void view_set(double x, double y, double w, double h) {
  State& s = st();
  flush();
  s.vx = x;
  s.vy = y;
  s.vw = w > 0 ? w : 1;
  s.vh = h > 0 ? h : 1;
}

Rect view_rect() {
  const State& s = st();
  return Rect{s.vx, s.vy, s.vx + s.vw, s.vy + s.vh};
}

SurfaceId application_surface() { return st().app_surface; }

Rect app_surface_window_rect() {
  const State& s = st();
  Surface* app = surface_ptr(s.app_surface);
  if (!app || s.win_w <= 0 || s.win_h <= 0) return Rect{0, 0, double(s.win_w), double(s.win_h)};
  const double k = std::min(double(s.win_w) / app->w, double(s.win_h) / app->h);
  const double w = app->w * k, h = app->h * k;
  const double dx = std::floor((s.win_w - w) / 2), dy = std::floor((s.win_h - h) / 2);
  return Rect{dx, dy, dx + w, dy + h};
}

void app_surface_draw_enable(bool on) { st().app_draw = on; }

void app_surface_clip(const Rect& r) {
  State& s = st();
  flush();  // what is batched goes without the new clip
  Surface* app = surface_ptr(s.app_surface);
  const int w = app ? app->w : s.win_w, h = app ? app->h : s.win_h;
  const int x0 = std::clamp(int(std::floor(r.left)), 0, w), x1 = std::clamp(int(std::ceil(r.right)), x0, w);
  const int y0 = std::clamp(int(std::floor(r.top)), 0, h), y1 = std::clamp(int(std::ceil(r.bottom)), y0, h);
  s.app_clip = true;
  // The surface's row 0 is its top row in GL too (see current_target's projection).
  s.app_clip_box[0] = x0;
  s.app_clip_box[1] = y0;
  s.app_clip_box[2] = x1 - x0;
  s.app_clip_box[3] = y1 - y0;
}

void window_clear_skip() { st().win_clear_skip = true; }
bool app_surface_draw_enabled() { return st().app_draw; }

Vec2 window_to_room(double wx, double wy) {
  const State& s = st();
  const Rect r = app_surface_window_rect();
  const double fx = r.width() > 0 ? (wx - r.left) / r.width() : 0;
  const double fy = r.height() > 0 ? (wy - r.top) / r.height() : 0;
  return Vec2{s.vx + fx * s.vw, s.vy + fy * s.vh};
}

// ---- frame steps ---------------------------------------------------------

void frame_begin_draw() { frame_begin_draw(kBlack); }

void frame_begin_draw(Color background) {
  State& s = st();
  if (!s.ready) return;
  flush();
  s.target_stack.clear();
  s.window_base = false;
  if (!surface_ptr(s.app_surface)) s.surfaces[s.app_surface.id] = make_surface(s.win_w, s.win_h);
  // Straight into the window when the surface would only be copied there
  // whole: its size, shown by the engine, and not read in the last frames.
  constexpr uint64_t kQuietFrames = 30;
  const Surface* app = surface_ptr(s.app_surface);
  Surface* win = s.win_fbo[s.win_draw].get();
  s.app_direct = app && win && s.app_draw && app->w == s.win_w && app->h == s.win_h && win->w == s.win_w &&
                 win->h == s.win_h && (!s.app_read_ever || s.presents >= s.app_read_at + kQuietFrames);
  // The room's own frame replaces whatever the surface held.
  s.app_in_window = s.app_direct ? s.win_draw : -1;
  const auto mask = s.mask;
  s.mask = {true, true, true, true};
  clear(background, 1);
  s.mask = mask;
}

void frame_draw_window() {
  State& s = st();
  if (!s.ready) return;
  flush();
  s.target_stack.clear();
  s.window_base = true;
  if (s.app_direct) {
    if (s.app_draw) return;  // the room is in the window frame already
    // Switched off during the room pass: the room goes back into the surface.
    s.app_direct = false;
    app_surface_sync(false);
  }
  const Rect r = app_surface_window_rect();
  const bool covers = s.app_draw && surface_ptr(s.app_surface) && r.left <= 0 && r.top <= 0 &&
                      r.right >= s.win_w && r.bottom >= s.win_h;
  const auto mask = s.mask;
  s.mask = {true, true, true, true};
  // The bars around the drawn area, or all of it (unless a presenter covers it).
  if (!covers && !s.win_clear_skip) clear(kBlack, 1);
  if (s.app_draw && surface_ptr(s.app_surface)) {
    const BlendState blend = s.blend;
    const uint32_t shader = s.user_shader;
    const float ref = s.alpha_ref;
    const double alpha = s.alpha;
    s.blend.enabled = false;
    s.user_shader = 0;
    s.alpha_ref = -1;
    s.alpha = 1;
    draw_surface_stretched(s.app_surface, r.left, r.top, r.width(), r.height());
    flush();
    s.blend = blend;
    s.user_shader = shader;
    s.alpha_ref = ref;
    s.alpha = alpha;
  }
  s.mask = mask;
}

void frame_present() {
  State& s = st();
  if (!s.ready) return;
  flush();
  Surface* f = s.win_fbo[s.win_draw].get();
  // Headless, nobody sees the real window: the frame stays in its window frame.
  if (f && !s.headless) {
    blit_to_window(*f);
    SDL_GL_SwapWindow(s.window);
  }
  s.win_draw = 1 - s.win_draw;
  s.presented = true;
  s.app_direct = false;
  s.app_clip = false;
  s.win_clear_skip = false;
  ++s.presents;
  s.target_stack.clear();
  s.window_base = false;
}

void frame_finish() {
  if (!st().ready) return;
  flush();
  glFinish();
}

// ---- read-back -------------------------------------------------------------

std::vector<uint8_t> window_pixels() {
  State& s = st();
  if (!s.ready) return {};
  Surface* f = s.win_fbo[1 - s.win_draw].get();
  if (!f || !s.presented) return std::vector<uint8_t>(size_t(s.win_w) * s.win_h * 4, 0);
  return read_fbo(f->fbo, 0, 0, f->w, f->h);
}

bool save_png(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * h * 4) return false;
  SDL_Surface* sf = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                       SDL_PIXELFORMAT_ABGR8888);
  if (!sf) return false;
  const bool ok = IMG_SavePNG(sf, path.c_str()) == 0;
  SDL_FreeSurface(sf);
  return ok;
}

}  // namespace eng::gfx
