// Surfaces: a framebuffer with an RGBA texture. Row 0 of every surface (and
// of every texture) is its top row; the projection puts y = 0 there.
#include <algorithm>
#include <cmath>

#include "internal.h"

namespace eng::gfx::detail {

// No GL call is made once the renderer is no longer ready.
Surface::~Surface() {
  if (fbo && st().ready) glDeleteFramebuffers(1, &fbo);
}

// Sizes below 1 become 1; the result is null when no texture can be made. The new framebuffer
// stays bound with the viewport set to its size, so callers flush queued drawing first.
std::unique_ptr<Surface> make_surface(int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  auto s = std::make_unique<Surface>();
  s->w = w;
  s->h = h;
  s->tex = texture_empty(w, h);
  if (!s->tex) return nullptr;
  glGenFramebuffers(1, &s->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, s->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->tex->id, 0);
  glViewport(0, 0, w, h);
  // glClear obeys the colour mask: a channel left masked off would keep undefined contents in the
  // new texture.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return s;
}

// The pointer is borrowed: freeing or resizing the surface, or lose_surfaces, destroys what it
// points to.
Surface* surface_ptr(SurfaceId s) {
  auto it = st().surfaces.find(s.id);
  return it == st().surfaces.end() ? nullptr : it->second.get();
}

// Gives w * h * 4 bytes of RGBA, starting with row y, or an empty vector for a size that is not
// positive. Leaves fbo bound.
std::vector<uint8_t> read_fbo(GLuint fbo, int x, int y, int w, int h) {
  std::vector<uint8_t> out;
  if (!st().ready || w <= 0 || h <= 0) return out;
  flush();
  // Widening w first keeps the product out of int arithmetic.
  out.resize(size_t(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // With an alignment of 8 left set, rows of odd width would be padded and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

// glReadPixels reads framebuffers, not textures, so the texture is attached to a temporary one for
// the read.
std::vector<uint8_t> read_texture(GLuint tex, int x, int y, int w, int h) {
  if (!st().ready) return {};
  flush();
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  auto out = read_fbo(fbo, x, y, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return out;
}

}  // namespace eng::gfx::detail

namespace eng::gfx {
using namespace detail;

SurfaceId surface_create(int w, int h) {
  if (!st().ready) return {};
  flush();
  auto s = make_surface(w, h);
  if (!s) return {};
  const uint32_t id = next_id();
  st().surfaces[id] = std::move(s);
  return SurfaceId{id};
}

bool surface_exists(SurfaceId s) { return surface_ptr(s) != nullptr; }

void surface_free(SurfaceId s) {
  if (s == st().app_surface) return;  // the engine's own
  if (!surface_ptr(s)) return;
  // Queued quads may still use this surface's texture, so they go out before it is erased.
  flush();
  st().surfaces.erase(s.id);
}

int surface_width(SurfaceId s) {
  Surface* sf = surface_ptr(s);
  return sf ? sf->w : 0;
}
int surface_height(SurfaceId s) {
  Surface* sf = surface_ptr(s);
  return sf ? sf->h : 0;
}

// The id stays the same but the old picture is lost. An unchanged size keeps it, as does a failed
// allocation.
void surface_resize(SurfaceId s, int w, int h) {
  Surface* sf = surface_ptr(s);
  if (!sf || (sf->w == std::max(1, w) && sf->h == std::max(1, h))) return;
  flush();
  auto fresh = make_surface(w, h);
  if (fresh) {
    st().surfaces[s.id] = std::move(fresh);
    if (s == st().app_surface) st().app_in_window = -1;  // made again, empty
  }
}

// Only a known surface is pushed, while a reset pops whatever is on top, so pair a reset only with
// a set that took effect.
void surface_set_target(SurfaceId s) {
  if (!surface_ptr(s)) return;
  flush();
  st().target_stack.push_back(s);
}

void surface_reset_target() {
  flush();
  if (!st().target_stack.empty()) st().target_stack.pop_back();
}

namespace {
// The source corners are fractions of the surface, 0 to 1, while w and h are the final drawn size.
void surface_quad(SurfaceId s, double pu0, double pv0, double pu1, double pv1, double x, double y, double w,
                  double h, Color c, double alpha) {
  Surface* sf = s == st().app_surface ? app_surface_for_read() : surface_ptr(s);
  if (!sf) return;
  QuadSource q;
  q.texture = sf->tex->id;
  q.tw = sf->w;
  q.th = sf->h;
  q.pu0 = pu0;
  q.pv0 = pv0;
  q.pu1 = pu1;
  q.pv1 = pv1;
  // The current alpha is applied here, so callers pass only their own: 0.5 under a current alpha
  // of 0.5 draws at 0.25.
  draw_quad(q, w, h, 0, 0, x, y, 1, 1, 0, c, alpha * st().alpha);
}
}  // namespace

void draw_surface(SurfaceId s, double x, double y, double xscale, double yscale, Color c, double alpha) {
  Surface* sf = surface_ptr(s);
  if (!sf) return;
  surface_quad(s, 0, 0, 1, 1, x, y, sf->w * xscale, sf->h * yscale, c, alpha);
}

void draw_surface_stretched(SurfaceId s, double x, double y, double w, double h, Color c, double alpha) {
  surface_quad(s, 0, 0, 1, 1, x, y, w, h, c, alpha);
}

void draw_surface_part(SurfaceId s, double left, double top, double w, double h, double x, double y) {
  Surface* sf = surface_ptr(s);
  if (!sf) return;
  left = std::max(0.0, left);
  top = std::max(0.0, top);
  // Clipping shortens the drawn size too, so pixels are never stretched: on a surface 100 wide,
  // left 80 and w 50 give w 20, drawn 20 wide from fractions 0.8 to 1.
  w = std::min(w, sf->w - left);
  h = std::min(h, sf->h - top);
  if (w <= 0 || h <= 0) return;
  surface_quad(s, left / sf->w, top / sf->h, (left + w) / sf->w, (top + h) / sf->h, x, y, w, h, kWhite, 1);
}

std::vector<uint8_t> surface_pixels(SurfaceId s) {
  Surface* sf = s == st().app_surface ? app_surface_for_read() : surface_ptr(s);
  if (!sf) return {};
  return read_fbo(sf->fbo, 0, 0, sf->w, sf->h);
}

// Each call flushes and reads back a single pixel; to scan an area, surface_pixels does it in one
// read. Outside the surface the result is 0, the same as transparent black.
uint32_t surface_pixel(SurfaceId s, int x, int y) {
  Surface* sf = s == st().app_surface ? app_surface_for_read() : surface_ptr(s);
  if (!sf || x < 0 || y < 0 || x >= sf->w || y >= sf->h) return 0;
  const auto p = read_fbo(sf->fbo, x, y, 1, 1);
  // Packed as alpha, red, green, blue from the top byte down: opaque red is 0xFFFF0000.
  return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

bool surface_opaque_box(SurfaceId s, double alpha_limit, Rect* out) {
  if (out) *out = Rect{};
  const auto px = surface_pixels(s);
  if (px.empty()) return false;
  const int w = surface_width(s), h = surface_height(s);
  // The comparison is strict: a limit of 0.5 gives 127.5, so alpha 128 counts and 127 does not. At
  // a limit of 1 no pixel can pass.
  const double limit = alpha_limit * 255.0;
  // Starts inside out, so the first hit sets all four edges; x1 still at -1 means nothing was
  // found.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &px[size_t(y) * w * 4];
    for (int x = 0; x < w; ++x) {
      if (row[x * 4 + 3] > limit) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return false;
  // right and bottom are one past the last pixel: width() is the pixel count
  if (out) *out = Rect{double(x0), double(y0), double(x1 + 1), double(y1 + 1)};
  return true;
}

void lose_surfaces() {
  State& s = st();
  flush();
  s.target_stack.clear();
  Surface* app = surface_ptr(s.app_surface);
  // The size is taken before the map is cleared, because app dangles afterwards. The application
  // surface returns under its old id; other ids stop resolving.
  const int aw = app ? app->w : s.win_w, ah = app ? app->h : s.win_h;
  s.surfaces.clear();
  s.app_in_window = -1;
  // The application surface belongs to the engine: it comes back empty.
  if (s.ready && s.app_surface) s.surfaces[s.app_surface.id] = make_surface(aw, ah);
}

}  // namespace eng::gfx
