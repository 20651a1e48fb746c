// Font registry and caches of the text module: the font files found on
// disk, one FreeType face and one HarfBuzz font per (font, size), and the
// rendered coverage of every glyph drawn so far.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace eng::text::detail {

// What a font is picked for first. Fallback walks all fonts in registry order.
enum class Role { latin, arabic, devanagari, thai, han, symbols };

struct GlyphImage {
  int left = 0, top = 0;  // bitmap offset from the pen position, y up
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width * height
};

struct SizedFont {
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  double ascender = 0, descender = 0, height = 0;  // pixels; descender > 0 below the baseline
  std::unordered_map<uint32_t, GlyphImage> glyphs;
};

// Makes sure the registry is loaded; false when no font at all was found.
bool ensure_init();
int font_count();
// Font of the given role, or -1 when none was found.
int font_for(Role role);
// True when the font maps the code point to a glyph.
bool has_char(int font, uint32_t cp);
// Face and HarfBuzz font at `size` pixels; nullptr for a bad index.
SizedFont* sized(int font, int size);
const GlyphImage& glyph_image(SizedFont& f, uint32_t glyph);

}  // namespace eng::text::detail
