/*
 * Converts a window size into a visible room area that contains the whole 1024 x 575 reference,
 * growing it along one axis. Both entry points go through one fitting function, which sets the
 * view, resizes the application surface and then publishes the result in the shared state.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/draw.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"

namespace game {

namespace {
constexpr double kRefW = 1024, kRefH = 575;
constexpr double kMaxW = 1440, kMaxH = 800;
}  // namespace

int fit_view(int w, int h, bool landscape) {
  Globals& s = g();
  s.ref_width = kRefW;
  s.ref_height = kRefH;
  s.max_width = kMaxW;
  s.max_height = kMaxH;

  if (landscape && w < h) std::swap(w, h);
  // Must come before the ratio, which divides by the height.
  if (w < 1 || h < 1) return 0;

  const double ref_ratio = kRefW / kRefH;
  // Limits the ratio to 1.28 through about 2.5, so the visible area never exceeds 1440 x 800. A
  // 2000 x 1000 window gives 2.0: 1150 x 575 units, with the left edge at -63.
  const double r = std::clamp(static_cast<double>(w) / h, kRefW / kMaxH, kMaxW / kRefH);

  double gw, gh, dw, dh, vx, vy;
  if (r > ref_ratio) {
    // Wider than the reference: more room to the left and right.
    gw = r * kRefH;
    gh = kRefH;
    dw = h * r;
    dh = h;
    vx = (kRefW - gw) / 2;
    vy = 0;
  } else {
    // Narrower: more room above and below.
    gw = kRefW;
    gh = kRefW / r;
    dw = w;
    dh = w / r;
    vx = 0;
    vy = (kRefH - gh) / 2;
  }

  eng::gfx::view_set(vx, vy, gw, gh);
  eng::SurfaceId app = eng::gfx::application_surface();
  if (eng::gfx::surface_exists(app))
    eng::gfx::surface_resize(app, static_cast<int>(std::lround(dw)), static_cast<int>(std::lround(dh)));

  s.game_width = gw;
  s.game_height = gh;
  s.view_x = vx;
  s.view_y = vy;
  s.view_x_end = vx + gw;
  s.view_y_end = vy + gh;
  s.display_w = dw;
  s.display_h = dh;
  return 1;
}

int setup_view() { return fit_view(eng::gfx::window_width(), eng::gfx::window_height(), true); }

void setup_view_start() { fit_view(eng::gfx::window_width(), eng::gfx::window_height(), false); }

}  // namespace game
