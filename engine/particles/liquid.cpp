// Liquid (foam) particles: one room-wide set, structure of arrays.
#include <algorithm>
#include <cmath>

#include "internal.h"

namespace eng::fx {
namespace {

// Simulates one live set of liquid particles, with further sets parked per room while those rooms
// are held. Particles live in parallel arrays where index i is the same particle throughout, so
// adding, deleting and truncating must treat all six alike. Each liquid_update changes the
// velocities, lets repel shift overlapping particles, then moves everything by its velocity.
// liquid_room_leave and liquid_room_enter swap whole sets, settings included, in and out of the
// live one.
struct Liquid {
  LiquidSettings cfg;
  std::vector<float> x, y, vx, vy;
  std::vector<uint32_t> rgba;
  std::vector<int32_t> flags;
  // Scratch of the neighbour pass.
  std::vector<uint32_t> cell_of, cell_start, order;
  // Both pairs are indexed by place in cell order, not by particle index; order translates back.
  std::vector<float> dx, dy, sx, sy;
  std::vector<uint32_t> sc;

  size_t size() const { return x.size(); }
  void truncate(size_t n) {
    x.resize(n), y.resize(n), vx.resize(n), vy.resize(n), rgba.resize(n), flags.resize(n);
  }
};
Liquid& lq() {
  static Liquid l;
  return l;
}
// The liquid particles and settings of held rooms.
std::map<int, Liquid>& held_liquid() {
  static std::map<int, Liquid> m;
  return m;
}

// Pushes overlapping particles apart (a position correction, so it adds no
// energy): each of a pair closer than two radii moves away from the other by
// half of strength x overlap fraction. Neighbours come from a uniform grid
// over the particles' bounding box, sorted by cell, so a particle scans three
// runs of cells; cells grow when the box is sparse to keep the grid small.
void repel(Liquid& l) {
  const size_t n = l.size();
  if (n < 2) return;
  // Two particles overlap when their centres are closer than this. A zero or negative radius turns
  // repulsion off and would otherwise lead to a division by zero below.
  const float d = static_cast<float>(2 * l.cfg.radius);
  if (d <= 0) return;
  const float k = static_cast<float>(l.cfg.repulsion) * 0.5f;
  float x0 = l.x[0], x1 = l.x[0], y0 = l.y[0], y1 = l.y[0];
  for (size_t i = 1; i < n; ++i) {
    x0 = std::min(x0, l.x[i]), x1 = std::max(x1, l.x[i]);
    y0 = std::min(y0, l.y[i]), y1 = std::max(y1, l.y[i]);
  }
  double cell = d;
  const double area = std::max(1e-6, (double(x1) - x0 + d) * (double(y1) - y0 + d));
  const double max_cells = 2.0 * double(n) + 1024;
  // Cells may grow but never drop below d, so overlapping particles are always in the same or
  // adjoining cells. With 100 particles the limit is 1224: a padded box of 800 x 800 and d = 8
  // would need 10000 cells, so the cell side becomes about 22.9.
  if (area / (cell * cell) > max_cells) cell = std::sqrt(area / max_cells);
  const float inv = static_cast<float>(1.0 / cell);
  const int32_t w = static_cast<int32_t>((x1 - x0) * inv) + 1, h = static_cast<int32_t>((y1 - y0) * inv) + 1;
  const size_t cells = size_t(w) * size_t(h);

  l.cell_of.resize(n);
  l.cell_start.assign(cells + 1, 0);
  l.order.resize(n);
  l.dx.assign(n, 0.0f);
  l.dy.assign(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    int32_t cx = std::min(w - 1, static_cast<int32_t>((l.x[i] - x0) * inv));
    int32_t cy = std::min(h - 1, static_cast<int32_t>((l.y[i] - y0) * inv));
    uint32_t c = static_cast<uint32_t>(cy * w + cx);
    l.cell_of[i] = c;
    // Counting one place further on lets the running sum below turn counts into start positions:
    // counts 2, 0, 3 become 0, 2, 2, 5, and cell c spans cell_start[c] up to cell_start[c + 1].
    ++l.cell_start[c + 1];
  }
  for (size_t c = 0; c < cells; ++c) l.cell_start[c + 1] += l.cell_start[c];
  {
    // The copy is advanced as cells fill up, because cell_start itself is still needed for the
    // neighbour scan.
    std::vector<uint32_t> fill(l.cell_start.begin(), l.cell_start.end() - 1);
    for (size_t i = 0; i < n; ++i) l.order[fill[l.cell_of[i]]++] = static_cast<uint32_t>(i);
  }
  // Work on copies in cell order, so that neighbours sit close in memory.
  l.sx.resize(n), l.sy.resize(n), l.sc.resize(n);
  for (size_t q = 0; q < n; ++q) {
    const uint32_t i = l.order[q];
    l.sx[q] = l.x[i], l.sy[q] = l.y[i], l.sc[q] = l.cell_of[i];
  }
  const float d2 = d * d, invd = 1.0f / d;
  for (size_t q = 0; q < n; ++q) {
    const float xi = l.sx[q], yi = l.sy[q];
    const int32_t cx = static_cast<int32_t>(l.sc[q] % uint32_t(w)), cy = static_cast<int32_t>(l.sc[q] / uint32_t(w));
    const int32_t ca = std::max(0, cx - 1), cb = std::min(w - 1, cx + 1);
    for (int32_t ry = std::max(0, cy - 1); ry <= std::min(h - 1, cy + 1); ++ry) {
      // Cells are numbered row by row, so up to three neighbouring cells of a row form one
      // unbroken run. In the row above, the q + 1 bound lies at or past the end of the run and the
      // loop does nothing; those pairs were handled from the other side.
      const uint32_t from = std::max<uint32_t>(uint32_t(q) + 1, l.cell_start[size_t(ry) * w + ca]);
      const uint32_t to = l.cell_start[size_t(ry) * w + cb + 1];
      for (uint32_t j = from; j < to; ++j) {  // each pair once: j after q
        const float ex = l.sx[j] - xi, ey = l.sy[j] - yi;
        const float r2 = ex * ex + ey * ey;
        if (r2 >= d2) continue;
        const float r = std::sqrt(r2);
        float nx, ny;
        if (r > 1e-6f) {
          nx = ex / r, ny = ey / r;
        } else {
          nx = 0, ny = (q & 1) ? 1.0f : -1.0f;  // exactly on top: split vertically
        }
        // With radius 4, repulsion 0.5 and a distance of 6, d is 8, k is 0.25 and each particle
        // moves 0.25 * (1 - 6/8) = 0.0625.
        const float push = k * (1.0f - r * invd);
        l.dx[q] -= nx * push, l.dy[q] -= ny * push;
        l.dx[j] += nx * push, l.dy[j] += ny * push;
      }
    }
  }
  // Shifts are applied only after every pair has been measured, so all pairs see the positions
  // from before the pass.
  for (size_t q = 0; q < n; ++q) {
    const uint32_t i = l.order[q];
    l.x[i] += l.dx[q], l.y[i] += l.dy[q];
  }
}

}  // namespace

// Radius and repulsion are stored as given: repel returns early on a radius of zero or less, and
// liquid_update skips it unless repulsion is positive.
void liquid_configure(const LiquidSettings& s) {
  lq().cfg = s;
  auto& c = lq().cfg;
  c.damping = std::clamp(c.damping, 0.0, 1.0);
  c.max_count = std::max(0, c.max_count);
}
const LiquidSettings& liquid_settings() { return lq().cfg; }
void liquid_set_radius(double r) { lq().cfg.radius = std::max(0.0, r); }
// Lowering the limit removes no particles; liquid_create just refuses new ones until the count
// falls below it.
void liquid_set_max_count(int n) { lq().cfg.max_count = std::max(0, n); }
void liquid_set_damping(double d) { lq().cfg.damping = std::clamp(d, 0.0, 1.0); }
void liquid_set_gravity(double gx, double gy) { lq().cfg.gravity_x = gx, lq().cfg.gravity_y = gy; }
void liquid_set_repulsion(double strength) { lq().cfg.repulsion = std::max(0.0, strength); }

bool liquid_create(double x, double y, double vx, double vy, Color c, double alpha, int flags) {
  Liquid& l = lq();
  if (static_cast<int>(l.size()) >= l.cfg.max_count) return false;
  uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  l.x.push_back(static_cast<float>(x));
  l.y.push_back(static_cast<float>(y));
  l.vx.push_back(static_cast<float>(vx));
  l.vy.push_back(static_cast<float>(vy));
  // Packed as 0xRRGGBBAA, the layout liquid_draw unpacks. White at alpha 0.5 rounds to 128 and
  // gives 0xFFFFFF80.
  l.rgba.push_back((uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | a);
  l.flags.push_back(flags);
  return true;
}

int liquid_count() { return static_cast<int>(lq().size()); }

// The corners may come in either order and the edges count as inside. Survivors slide down in
// place and keep their order: deleting particles 1 and 3 of five moves 2 and 4 to places 1 and 2,
// and returns 2.
int liquid_delete_in_box(double x1, double y1, double x2, double y2) {
  Liquid& l = lq();
  const float l_ = static_cast<float>(std::min(x1, x2)), r_ = static_cast<float>(std::max(x1, x2));
  const float t_ = static_cast<float>(std::min(y1, y2)), b_ = static_cast<float>(std::max(y1, y2));
  size_t n = l.size(), w = 0;
  for (size_t i = 0; i < n; ++i) {
    if (l.x[i] >= l_ && l.x[i] <= r_ && l.y[i] >= t_ && l.y[i] <= b_) continue;
    if (w != i) {
      l.x[w] = l.x[i], l.y[w] = l.y[i], l.vx[w] = l.vx[i], l.vy[w] = l.vy[i];
      l.rgba[w] = l.rgba[i], l.flags[w] = l.flags[i];
    }
    ++w;
  }
  l.truncate(w);
  return static_cast<int>(n - w);
}

void liquid_clear() { lq().truncate(0); }

namespace detail {

// Without holding, the particles go but the settings stay in force for the next room.
void liquid_room_leave(int room, bool held) {
  Liquid& l = lq();
  if (!held) {
    l.truncate(0);
    return;
  }
  Liquid& kept = held_liquid()[room];
  kept = std::move(l);
  // Moved-from vectors have no guaranteed contents, so the live set is rebuilt empty; the settings
  // are then copied back and carry on in the next room.
  l = Liquid{};
  l.cfg = kept.cfg;
}

// A restored room replaces the live particles and settings with its own. The parked set is erased
// either way, so it can come back only once.
void liquid_room_enter(int room, bool restored) {
  auto it = held_liquid().find(room);
  if (it == held_liquid().end()) return;
  if (restored) lq() = std::move(it->second);
  held_liquid().erase(it);
}

void liquid_reset_held() { held_liquid().clear(); }

}  // namespace detail

void liquid_update() {
  Liquid& l = lq();
  const size_t n = l.size();
  if (n == 0) return;
  const float gx = static_cast<float>(l.cfg.gravity_x), gy = static_cast<float>(l.cfg.gravity_y);
  const float keep = static_cast<float>(1.0 - l.cfg.damping);
  float* vx = l.vx.data();
  float* vy = l.vy.data();
  for (size_t i = 0; i < n; ++i) {
    // Gravity is added before damping: speed 2 with gravity 0.5 and damping 0.2 gives 2.5 * 0.8 =
    // 2, a steady fall.
    vx[i] = (vx[i] + gx) * keep;
    vy[i] = (vy[i] + gy) * keep;
  }
  // This shifts positions only, so the velocities just computed are unaffected by the push.
  if (l.cfg.repulsion > 0) repel(l);
  float* x = l.x.data();
  float* y = l.y.data();
  for (size_t i = 0; i < n; ++i) {
    x[i] += vx[i];
    y[i] += vy[i];
  }
}

LiquidView liquid_view() {
  const Liquid& l = lq();
  return LiquidView{l.x, l.y, l.vx, l.vy, l.rgba, l.flags};
}

}  // namespace eng::fx
