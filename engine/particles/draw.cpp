// Drawing of particle systems and liquid particles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/draw.h"
#include "internal.h"

namespace eng::fx {
namespace {

using namespace detail;

// The picture of a type without a sprite: a soft white dot, 16 pixels across,
// its origin at the centre. Made again after a context loss.
SpriteId dot_sprite() {
  static SpriteId dot{};
  if (dot && gfx::sprite_exists(dot)) return dot;
  constexpr int n = 16;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      double dx = (x + 0.5 - n / 2.0) / (n / 2.0), dy = (y + 0.5 - n / 2.0) / (n / 2.0);
      double a = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
      uint8_t* p = &px[(y * n + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(std::min(1.0, a * 1.5) * 255));
    }
  }
  dot = gfx::sprite_from_pixels(px, n, n, n / 2.0, n / 2.0);
  return dot;
}

void draw_system(const SystemRec& s) {
  const Pool& p = s.p;
  if (p.size_() == 0) return;
  bool additive = false;
  const TypeRec* last = nullptr;
  SpriteId spr{};
  int frames = 1;
  for (size_t i = 0; i < p.size_(); ++i) {
    const TypeRec* t = p.type[i];
    const ParticleType& d = t->def;
    if (t != last) {
      last = t;
      spr = d.sprite && gfx::sprite_exists(d.sprite) ? d.sprite : dot_sprite();
      frames = std::max(1, gfx::sprite_frames(spr));
    }
    if (d.additive != additive) {
      additive = d.additive;
      gfx::blend_mode(additive ? gfx::Blend::add : gfx::Blend::normal);
    }
    double sz = std::max(0.0, wiggle_value(p, i, p.size[i], d.size.wiggle));
    if (sz <= 0) continue;
    gfx::SpriteDraw sd;
    sd.frame = particle_frame(p, i, frames);
    sd.x = p.x[i] + s.ox;
    sd.y = p.y[i] + s.oy;
    sd.xscale = sz * d.xscale;
    sd.yscale = sz * d.yscale;
    sd.angle = wiggle_value(p, i, p.angle[i], d.orientation.wiggle) + (d.orientation_relative ? p.dir[i] : 0);
    sd.color = particle_color(p, i);
    sd.alpha = particle_alpha(p, i);
    gfx::draw_sprite(spr, sd);
  }
  if (additive) gfx::blend_mode(gfx::Blend::normal);
}

// True when every pixel on the border of the sprite's only frame is fully
// transparent: then a particle can be one triangle around the picture (the
// texture is clamped at its edges, so the spare corner samples the clear
// border). Checked once per sprite.
bool clear_border(SpriteId s) {
  static std::unordered_map<uint32_t, bool> known;
  auto it = known.find(s.id);
  if (it != known.end()) return it->second;
  bool clear = false;
  const int w = gfx::sprite_width(s), h = gfx::sprite_height(s);
  if (gfx::sprite_frames(s) == 1 && w > 1 && h > 1) {
    const std::vector<uint8_t> px = gfx::sprite_pixels(s, 0);
    if (px.size() >= size_t(w) * h * 4) {
      clear = true;
      for (int x = 0; x < w && clear; ++x) clear = px[x * 4 + 3] == 0 && px[((h - 1) * w + x) * 4 + 3] == 0;
      for (int y = 0; y < h && clear; ++y) clear = px[y * w * 4 + 3] == 0 && px[(y * w + w - 1) * 4 + 3] == 0;
    }
  }
  known.emplace(s.id, clear);
  return clear;
}

}  // namespace

void system_draw(ParticleSystemId ps) {
  if (const SystemRec* s = find_system(ps)) draw_system(*s);
}

void draw_all_at_depth(int depth) {
  for (auto& [id, s] : all_systems())
    if (s->auto_draw && !s->held && s->depth == depth) draw_system(*s);
}

void draw_all() {
  for (int d : auto_draw_depths()) draw_all_at_depth(d);
}

void liquid_draw(SpriteId sprite, int frame, double scale, Color c, double alpha) {
  const LiquidView v = liquid_view();
  const int n = v.size();
  if (n == 0) return;
  if (!sprite || !gfx::sprite_exists(sprite)) sprite = dot_sprite();
  const double w = gfx::sprite_width(sprite) * scale, h = gfx::sprite_height(sprite) * scale;
  const double xo = gfx::sprite_xorigin(sprite) * scale, yo = gfx::sprite_yorigin(sprite) * scale;

  // Square pictures go as point sprites: one vertex a particle, one draw
  // call. The point is centred on the picture, so the origin becomes an
  // offset of the centre. Arrays are kept from frame to frame.
  if (gfx::sprite_width(sprite) == gfx::sprite_height(sprite) && w > 0) {
    static std::vector<float> xy;
    static std::vector<uint32_t> rgba;
    xy.resize(static_cast<size_t>(n) * 2);
    rgba.resize(static_cast<size_t>(n));
    const float dx = static_cast<float>(w / 2 - xo), dy = static_cast<float>(h / 2 - yo);
    const float* px = v.x.data();
    const float* py = v.y.data();
    const uint32_t* pc = v.rgba.data();
    float* oxy = xy.data();
    uint32_t* oc = rgba.data();
    for (int i = 0; i < n; ++i) {
      oxy[2 * i] = px[i] + dx;
      oxy[2 * i + 1] = py[i] + dy;
      // 0xRRGGBBAA -> bytes R, G, B, A in memory
      const uint32_t c32 = pc[i];
      const uint8_t b[4] = {uint8_t(c32 >> 24), uint8_t(c32 >> 16), uint8_t(c32 >> 8), uint8_t(c32)};
      std::memcpy(&oc[i], b, 4);
    }
    gfx::blend_mode(gfx::Blend::normal);
    gfx::draw_point_sprites(sprite, frame, xy.data(), reinterpret_cast<const uint8_t*>(rgba.data()), n, w, c, alpha);
    return;
  }

  // Small pictures with a clear border go as one triangle each (the cost of
  // many tiny particles is per triangle); others as two.
  const bool one = std::max(w, h) <= 24 && clear_border(sprite);
  static std::vector<gfx::Vertex> verts;
  verts.resize(static_cast<size_t>(n) * (one ? 3 : 6));
  gfx::Vertex* out = verts.data();
  for (int i = 0; i < n; ++i) {
    const uint32_t pc = v.rgba[i];
    const Color col(static_cast<uint8_t>((c.r * (pc >> 24) + 127) / 255),
                    static_cast<uint8_t>((c.g * ((pc >> 16) & 0xff) + 127) / 255),
                    static_cast<uint8_t>((c.b * ((pc >> 8) & 0xff) + 127) / 255));
    const double a = alpha * (pc & 0xff) / 255.0;
    const double x0 = v.x[i] - xo, y0 = v.y[i] - yo;
    if (one) {
      out[0] = {x0, y0, 0, 0, col, a};
      out[1] = {x0 + 2 * w, y0, 2, 0, col, a};
      out[2] = {x0, y0 + 2 * h, 0, 2, col, a};
      out += 3;
      continue;
    }
    const double x1 = x0 + w, y1 = y0 + h;
    out[0] = {x0, y0, 0, 0, col, a};
    out[1] = {x1, y0, 1, 0, col, a};
    out[2] = {x0, y1, 0, 1, col, a};
    out[3] = {x0, y1, 0, 1, col, a};
    out[4] = {x1, y0, 1, 0, col, a};
    out[5] = {x1, y1, 1, 1, col, a};
    out += 6;
  }
  gfx::blend_mode(gfx::Blend::normal);
  gfx::draw_triangles(verts, sprite, frame);
}

}  // namespace eng::fx
