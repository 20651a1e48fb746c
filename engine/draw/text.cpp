// Text: fonts are a size (the shaping module picks faces per character),
// text sprites come from the shaping module's bitmaps, and draw_text keeps
// the sprites of the strings it drew so a line costs one quad a frame.
#include "engine/text.h"
#include "internal.h"

namespace eng::gfx {
using namespace detail;

namespace {

constexpr size_t kTextCacheLimit = 512;

bool text_ready() {
  static bool ok = false;
  if (!ok) ok = eng::text::init();
  return ok;
}

SpriteId bitmap_sprite(const eng::text::Bitmap& b) {
  if (b.empty()) return {};
  return sprite_from_pixels(b.rgba, b.width, b.height);
}

}  // namespace

FontId font_load(const std::string& path_or_name, int size) {
  size = size > 0 ? size : 16;
  for (const auto& [id, f] : st().fonts)
    if (f.name == path_or_name && f.size == size) return FontId{id};
  const uint32_t id = next_id();
  st().fonts[id] = Font{path_or_name, size};
  return FontId{id};
}

void font_set(FontId f) { st().font = f; }

void text_align(HAlign h, VAlign v) {
  st().halign = h;
  st().valign = v;
}

namespace {

eng::text::LineAlign line_align(HAlign h) {
  return h == HAlign::left    ? eng::text::LineAlign::left
         : h == HAlign::right ? eng::text::LineAlign::right
                              : eng::text::LineAlign::center;
}

// The sprite draw_text uses for a text in the current font and alignment,
// made once; invalid for a text without ink.
SpriteId text_sprite(const std::string& utf8) {
  State& s = st();
  if (!s.ready || utf8.empty() || !text_ready()) return {};
  auto f = s.fonts.find(s.font.id);
  const int size = f == s.fonts.end() ? 16 : f->second.size;
  const eng::text::LineAlign align = line_align(s.halign);
  const TextKey key{utf8, size, static_cast<int>(align)};
  auto it = s.text_cache.find(key);
  SpriteId spr;
  if (it != s.text_cache.end() && sprite_exists(it->second)) {
    spr = it->second;
  } else {
    if (s.text_cache.size() >= kTextCacheLimit) {
      flush();
      for (auto& [k, id] : s.text_cache) s.sprites.erase(id.id);
      s.text_cache.clear();
    }
    spr = bitmap_sprite(eng::text::render(utf8, size, 0, align));
    if (!spr) return {};
    s.text_cache[key] = spr;
  }
  return spr;
}

}  // namespace

Vec2 text_size(const std::string& utf8) {
  SpriteId spr = text_sprite(utf8);
  if (!spr) return {0, 0};
  return {double(sprite_width(spr)), double(sprite_height(spr))};
}

void draw_text(double x, double y, const std::string& utf8, double xscale, double yscale, double angle) {
  State& s = st();
  SpriteId spr = text_sprite(utf8);
  if (!spr) return;
  const int w = sprite_width(spr), h = sprite_height(spr);
  SpriteDraw d;
  d.x = x;
  d.y = y;
  d.xscale = xscale;
  d.yscale = yscale;
  d.angle = angle;
  d.color = s.color;
  d.alpha = 1;  // draw_sprite applies the current alpha
  const double xo = s.halign == HAlign::left ? 0 : (s.halign == HAlign::center ? w / 2.0 : w);
  const double yo = s.valign == VAlign::top ? 0 : (s.valign == VAlign::middle ? h / 2.0 : h);
  sprite_set_origin(spr, xo, yo);
  draw_sprite(spr, d);
}

SpriteId text_to_sprite(const std::string& utf8, int size, int wrap_width) {
  if (!st().ready || !text_ready()) return {};
  return bitmap_sprite(eng::text::render(utf8, size, wrap_width));
}

SpriteId text_to_sprite_fit(const std::string& utf8, int size, int w, int h) {
  if (!st().ready || !text_ready()) return {};
  return bitmap_sprite(eng::text::render_fit(utf8, size, w, h));
}

}  // namespace eng::gfx
