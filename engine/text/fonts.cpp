/*
 * Finds the known font files on disk, keeps their bytes in memory and hands out faces, metrics and
 * rendered glyphs on demand. ensure_init fills the list of fonts, and a font's position in that
 * list is the index that has_char, sized and font_file take. sized opens one face per font and
 * pixel size, and glyph_image renders into the cache of that sized font. The shared State has no
 * lock, so calls must not overlap between threads. free_all ends the life of the indices,
 * SizedFont pointers and GlyphImage references given out before it.
 */
#include "fonts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include <hb-ft.h>

#include "engine/text.h"

namespace eng::text::detail {
namespace {

namespace fs = std::filesystem;

struct Candidate {
  Role role;
  std::vector<const char*> files;  // first one found wins
};

// Registry order is also the fallback order for characters the chosen font
// lacks: Latin first, so punctuation and digits come from Noto Sans.
const std::vector<Candidate>& candidates() {
  // Loading stops at the first usable file of an entry, so the two symbol fonts are separate
  // entries; as alternatives in one entry, only one of them would load.
  static const std::vector<Candidate> list = {
      {Role::latin, {"NotoSans-Regular.ttf", "DejaVuSans.ttf"}},
      {Role::arabic, {"NotoSansArabic-Regular.ttf", "NotoNaskhArabic-Regular.ttf"}},
      {Role::devanagari, {"NotoSansDevanagari-Regular.ttf", "NotoSerifDevanagari-Regular.ttf"}},
      {Role::thai, {"NotoSansThai-Regular.ttf", "NotoLoopedThai-Regular.ttf", "NotoSerifThai-Regular.ttf"}},
      {Role::han, {"wqy-microhei.ttc", "wqy-zenhei.ttc"}},
      {Role::symbols, {"NotoSansSymbols-Regular.ttf"}},
      {Role::symbols, {"NotoSansSymbols2-Regular.ttf"}},
  };
  return list;
}

const char* const kSystemDirs[] = {
    "/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/wqy",
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype", "/usr/share/fonts",
};

struct FontFile {
  std::string name;  // file name only
  Role role;
  // FreeType reads from this buffer without copying it, so it must stay unchanged until the last
  // face opened on it is closed.
  std::vector<unsigned char> bytes;  // the faces read from memory, so one copy serves all sizes
  FT_Face probe = nullptr;           // unsized face for coverage queries
  std::unordered_map<uint32_t, bool> coverage;
};

struct State {
  bool initialised = false;
  // Separates an empty list given to set_font_dirs from no list given, where default_dirs applies.
  bool dirs_set = false;
  std::vector<std::string> dirs;
  FT_Library lib = nullptr;
  std::vector<std::unique_ptr<FontFile>> fonts;
  std::map<std::pair<int, int>, std::unique_ptr<SizedFont>> sized;
};

// Never destroyed: fonts stay valid until shutdown(), whatever the order of exit-time destructors.
State& st() {
  static State* s = new State;
  return *s;
}

std::vector<std::string> default_dirs() {
  std::vector<std::string> d;
  if (const char* a = std::getenv("GAME_ASSETS"); a && *a) d.push_back((fs::path(a) / "fonts").string());
  return d;
}

bool read_all(const fs::path& p, std::vector<unsigned char>& out) {
  std::error_code ec;
  auto size = fs::file_size(p, ec);
  if (ec || size == 0) return false;
  std::ifstream in(p, std::ios::binary);
  out.resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

// The configured folders come before the system ones. A file that cannot be read or parsed does
// not end the search; the next folder is tried.
bool load_font(State& s, const std::string& name, Role role) {
  std::vector<std::string> dirs = s.dirs;
  for (const char* d : kSystemDirs) dirs.emplace_back(d);
  for (const auto& dir : dirs) {
    std::error_code ec;
    fs::path p = fs::path(dir) / name;
    if (!fs::is_regular_file(p, ec)) continue;
    auto f = std::make_unique<FontFile>();
    f->name = name;
    f->role = role;
    if (!read_all(p, f->bytes)) continue;
    if (FT_New_Memory_Face(s.lib, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &f->probe) != 0) {
      f->probe = nullptr;
      continue;
    }
    s.fonts.push_back(std::move(f));
    return true;
  }
  return false;
}

// The order matters: HarfBuzz fonts go before the faces they refer to, and faces before their
// bytes and the library. dirs and dirs_set survive, so a later ensure_init searches the same
// folders.
void free_all(State& s) {
  for (auto& [key, sf] : s.sized) {
    if (sf->hb) hb_font_destroy(sf->hb);
    if (sf->face) FT_Done_Face(sf->face);
  }
  s.sized.clear();
  for (auto& f : s.fonts)
    if (f->probe) FT_Done_Face(f->probe);
  s.fonts.clear();
  if (s.lib) FT_Done_FreeType(s.lib);
  s.lib = nullptr;
  s.initialised = false;
}

}  // namespace

// Finding no font is remembered and not searched again until free_all runs. A FreeType start-up
// failure is not remembered, so the next call tries again.
bool ensure_init() {
  State& s = st();
  if (s.initialised) return !s.fonts.empty();
  if (!s.dirs_set) s.dirs = default_dirs();
  if (FT_Init_FreeType(&s.lib) != 0) {
    s.lib = nullptr;
    return false;
  }
  for (const auto& c : candidates())
    for (const char* file : c.files)
      if (load_font(s, file, c.role)) break;
  s.initialised = true;
  return !s.fonts.empty();
}

int font_count() { return static_cast<int>(st().fonts.size()); }

int font_for(Role role) {
  const auto& fonts = st().fonts;
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i]->role == role) return static_cast<int>(i);
  return -1;
}

bool has_char(int font, uint32_t cp) {
  auto& fonts = st().fonts;
  if (font < 0 || font >= static_cast<int>(fonts.size())) return false;
  FontFile& f = *fonts[font];
  auto it = f.coverage.find(cp);
  if (it != f.coverage.end()) return it->second;
  // Glyph index 0 is the font's "missing glyph". Both answers are cached.
  bool has = FT_Get_Char_Index(f.probe, cp) != 0;
  f.coverage.emplace(cp, has);
  return has;
}

SizedFont* sized(int font, int size) {
  State& s = st();
  if (font < 0 || font >= static_cast<int>(s.fonts.size()) || size <= 0) return nullptr;
  auto key = std::make_pair(font, size);
  auto it = s.sized.find(key);
  if (it != s.sized.end()) return it->second.get();
  FontFile& f = *s.fonts[font];
  auto sf = std::make_unique<SizedFont>();
  if (FT_New_Memory_Face(s.lib, f.bytes.data(), static_cast<FT_Long>(f.bytes.size()), 0, &sf->face) != 0)
    return nullptr;
  FT_Set_Pixel_Sizes(sf->face, 0, static_cast<FT_UInt>(size));
  sf->hb = hb_ft_font_create_referenced(sf->face);
  // FreeType gives these in 1/64 pixel, with the descender negative below the baseline: 1216
  // becomes 19 pixels, and a descender of -320 becomes 5.
  const FT_Size_Metrics& m = sf->face->size->metrics;
  sf->ascender = m.ascender / 64.0;
  sf->descender = -m.descender / 64.0;
  sf->height = m.height / 64.0;
  SizedFont* out = sf.get();
  s.sized.emplace(key, std::move(sf));
  return out;
}

// A glyph that fails to load or render is cached as an empty image and not tried again. Returned
// references stay valid while the cache grows, as unordered_map does not move its elements.
const GlyphImage& glyph_image(SizedFont& f, uint32_t glyph) {
  auto it = f.glyphs.find(glyph);
  if (it != f.glyphs.end()) return it->second;
  GlyphImage img;
  if (FT_Load_Glyph(f.face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
      FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_Bitmap& b = f.face->glyph->bitmap;
    img.left = f.face->glyph->bitmap_left;
    img.top = f.face->glyph->bitmap_top;
    img.width = static_cast<int>(b.width);
    img.height = static_cast<int>(b.rows);
    img.coverage.resize(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y) {
      // Source rows may be padded: with width 5 and pitch 8, row 2 starts at byte 16 of the bitmap
      // but at 10 in coverage.
      const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      for (int x = 0; x < img.width; ++x) img.coverage[static_cast<size_t>(y) * img.width + x] = row[x];
    }
  }
  return f.glyphs.emplace(glyph, std::move(img)).first->second;
}

}  // namespace eng::text::detail

namespace eng::text {

bool init() { return detail::ensure_init(); }

void shutdown() { detail::free_all(detail::st()); }

// Loading waits for the next ensure_init, and the same index may then mean another font.
void set_font_dirs(const std::vector<std::string>& dirs) {
  auto& s = detail::st();
  detail::free_all(s);
  s.dirs = dirs;
  s.dirs_set = true;
}

std::string font_file(int font) {
  detail::ensure_init();
  const auto& fonts = detail::st().fonts;
  if (font < 0 || font >= static_cast<int>(fonts.size())) return "";
  return fonts[font]->name;
}

}  // namespace eng::text
