// Text shaping and rasterising (no GL): HarfBuzz shaping over FreeType
// fonts, bidirectional runs, script-aware line breaking and per-character
// font fallback. The result is an RGBA bitmap of white glyphs on a
// transparent ground; the draw module turns it into a sprite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::text {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, row 0 at the top
  bool empty() const { return width == 0 || height == 0; }
};

// Fonts are looked up in the asset folder "fonts/" first, then in the
// system font folders (Noto for Latin, Cyrillic, Arabic, Devanagari and
// Thai; WenQuanYi Micro Hei for Chinese).
bool init();
void shutdown();

// Folders searched for font files before the system folders, first one
// first (the runner passes the assets' "fonts/" folder). By default the
// "fonts" folder under $GAME_ASSETS, when that variable is set. Takes
// effect at once: loaded fonts and caches are dropped.
void set_font_dirs(const std::vector<std::string>& dirs);

// How the lines of a text of several lines stand against each other.
enum class LineAlign { center, left, right };

// Renders `utf8` at `size` pixels. Lines break at '\n' and, with
// wrap_width > 0, wherever a line would grow wider than wrap_width pixels.
// Lines are centred horizontally unless `align` says otherwise. A text
// without ink gives an empty bitmap.
Bitmap render(const std::string& utf8, int size, int wrap_width = 0, LineAlign align = LineAlign::center);
// Renders at `size` or smaller so that the result fits (w, h).
Bitmap render_fit(const std::string& utf8, int size, int w, int h);

// Blank border around the ink box of every rendered bitmap, in pixels.
inline constexpr int kMargin = 2;

// ---- layout, for tools and tests ---------------------------------------------

struct PlacedGlyph {
  uint32_t glyph = 0;    // glyph id in its font; 0 is the font's missing glyph
  int font = -1;         // see font_file()
  uint32_t cluster = 0;  // byte offset in the source text of its first character
  double x = 0;          // pen position of the glyph origin, pixels from the layout's left
  double y = 0;          // baseline position, pixels from the layout's top, y down
  double advance = 0;
};

struct LaidLine {
  size_t begin = 0, end = 0;  // byte range in the source text, break spaces excluded
  double width = 0;           // advance width in pixels
  bool rtl = false;           // paragraph direction of the line
  std::vector<PlacedGlyph> glyphs;  // in visual order, left to right
};

struct Layout {
  int size = 0;
  double width = 0;        // widest line
  double line_height = 0;  // baseline to baseline
  std::vector<LaidLine> lines;
};

// Shapes and breaks the text exactly as render() does, without drawing.
Layout layout(const std::string& utf8, int size, int wrap_width = 0, LineAlign align = LineAlign::center);
// Draws a layout: white glyphs, alpha = coverage, cropped to the ink box
// plus kMargin on each side.
Bitmap rasterise(const Layout& layout);
// File name (without folder) of a font index from PlacedGlyph::font, or ""
// for an unknown index.
std::string font_file(int font);

}  // namespace eng::text
