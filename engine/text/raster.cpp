// Drawing laid-out glyphs into white RGBA bitmaps, and the fitted renderer.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/text.h"
#include "fonts.h"

namespace eng::text {
namespace {

// Starts inside out so that the first glyph's min and max replace all four sides; with no glyph it
// stays that way and empty() is true.
struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

int px(double v) { return static_cast<int>(std::lround(v)); }

// Hands f the image and top-left pixel of each glyph that has something to draw. ink_box and
// rasterise both go through it, so measuring and drawing round positions alike.
template <class F>
void for_each_image(const Layout& l, F&& f) {
  for (const auto& line : l.lines)
    for (const auto& g : line.glyphs) {
      detail::SizedFont* sf = detail::sized(g.font, l.size);
      if (!sf) continue;
      const detail::GlyphImage& img = detail::glyph_image(*sf, g.glyph);
      if (img.width == 0 || img.height == 0) continue;
      f(img, px(g.x) + img.left, px(g.y) - img.top);
    }
}

Box ink_box(const Layout& l) {
  Box b;
  for_each_image(l, [&](const detail::GlyphImage& img, int x, int y) {
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x + img.width);
    b.y1 = std::max(b.y1, y + img.height);
  });
  return b;
}

}  // namespace

Bitmap rasterise(const Layout& l) {
  Bitmap bm;
  Box box = ink_box(l);
  if (box.empty()) return bm;
  bm.width = box.x1 - box.x0 + 2 * kMargin;
  bm.height = box.y1 - box.y0 + 2 * kMargin;
  // White everywhere, so filtering at glyph edges never pulls in a dark fringe.
  bm.rgba.assign(static_cast<size_t>(bm.width) * bm.height * 4, 255);
  for (size_t i = 3; i < bm.rgba.size(); i += 4) bm.rgba[i] = 0;
  // Moves the ink's corner to (kMargin, kMargin): with x0 at -3, a glyph at x = -3 lands in column
  // kMargin.
  const int ox = kMargin - box.x0, oy = kMargin - box.y0;
  for_each_image(l, [&](const detail::GlyphImage& img, int x, int y) {
    for (int r = 0; r < img.height; ++r) {
      uint8_t* dst = &bm.rgba[(static_cast<size_t>(y + oy + r) * bm.width + (x + ox)) * 4 + 3];
      const uint8_t* src = &img.coverage[static_cast<size_t>(r) * img.width];
      // Taking the larger value keeps a glyph's blank pixels from erasing a neighbour that
      // overlaps it.
      for (int c = 0; c < img.width; ++c, dst += 4) *dst = std::max(*dst, src[c]);
    }
  });
  return bm;
}

Bitmap render(const std::string& utf8, int size, int wrap_width, LineAlign align) {
  return rasterise(layout(utf8, size, wrap_width, align));
}

Bitmap render_fit(const std::string& utf8, int size, int w, int h) {
  constexpr int kMinSize = 4;
  const int wrap = std::max(1, w - 2 * kMargin);
  Layout best;
  // Shrinks until ink plus margins fits or there is no ink: 20 goes down to 4 at the lowest, while
  // 3 is tried just once. If nothing fits, the last layout is drawn and may exceed w by h.
  for (int s = std::max(size, 1); s >= std::min(size, kMinSize); --s) {
    best = layout(utf8, s, wrap);
    Box b = ink_box(best);
    if (b.empty() || (b.x1 - b.x0 + 2 * kMargin <= w && b.y1 - b.y0 + 2 * kMargin <= h)) break;
  }
  return rasterise(best);
}

}  // namespace eng::text
