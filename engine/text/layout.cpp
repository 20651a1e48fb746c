// Itemising, bidi ordering, shaping and line breaking.
//
// A text is cut into paragraphs at '\n'. Each paragraph is itemised into
// runs of one script, one direction and one font, shaped once to measure
// it, then broken greedily into lines at the allowed break positions. Each
// line is itemised and shaped again on its own and its runs are put into
// visual order. Break positions come from ICU's line-break iterator
// (Unicode line breaking, with dictionary breaks for Thai).
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "engine/text.h"
#include "fonts.h"

namespace eng::text {
namespace {

using detail::Role;

struct Char {
  uint32_t cp = 0;
  uint32_t byte = 0;  // offset in the source text
};

std::vector<Char> decode_utf8(const std::string& s) {
  std::vector<Char> out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    uint32_t c = p[i];
    int len = 1;
    if (c >= 0xF0 && c < 0xF8) len = 4, c &= 0x07;
    else if (c >= 0xE0) len = 3, c &= 0x0F;
    else if (c >= 0xC0) len = 2, c &= 0x1F;
    else if (c >= 0x80) len = 0;  // stray continuation byte
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (p[i + k] & 0x3F);
    }
    if (!ok) {
      out.push_back({0xFFFD, static_cast<uint32_t>(i)});
      ++i;
      continue;
    }
    out.push_back({c, static_cast<uint32_t>(i)});
    i += len;
  }
  return out;
}

hb_unicode_funcs_t* ufuncs() { return hb_unicode_funcs_get_default(); }

bool is_mark(uint32_t cp) {
  auto g = hb_unicode_general_category(ufuncs(), cp);
  return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         g == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool is_letter(uint32_t cp) {
  auto g = hb_unicode_general_category(ufuncs(), cp);
  return g == HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER || g == HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER ||
         g == HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER || g == HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER ||
         g == HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER;
}

// Characters that need no glyph of their own: joiners, direction marks,
// variation selectors. HarfBuzz hides them, so they follow their neighbour.
bool is_ignorable(uint32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0x00AD;
}

bool is_space(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Digits keep left-to-right order inside right-to-left text.
bool is_digit(uint32_t cp) {
  return (cp >= '0' && cp <= '9') || (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9);
}

bool is_rtl_script(hb_script_t s) { return hb_script_get_horizontal_direction(s) == HB_DIRECTION_RTL; }

bool is_cjk_script(hb_script_t s) {
  return s == HB_SCRIPT_HAN || s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA || s == HB_SCRIPT_BOPOMOFO;
}

// Thai vowels written before their consonant belong to what follows.
bool is_thai_leading_vowel(uint32_t cp) { return cp >= 0x0E40 && cp <= 0x0E44; }

// Continues the grapheme cluster of the character before it.
bool extends_cluster(uint32_t cp) {
  return is_mark(cp) || cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x0E33 ||
         cp == 0x0EB3;
}

Role role_for(hb_script_t s) {
  switch (s) {
    case HB_SCRIPT_ARABIC: return Role::arabic;
    case HB_SCRIPT_DEVANAGARI: return Role::devanagari;
    case HB_SCRIPT_THAI: return Role::thai;
    default: return is_cjk_script(s) || s == HB_SCRIPT_HANGUL ? Role::han : Role::latin;
  }
}

// ---- itemising ------------------------------------------------------------------

struct Run {
  size_t begin = 0, end = 0;  // indices into the char array
  hb_script_t script = HB_SCRIPT_LATIN;
  int font = -1;
  bool rtl = false;
  int level = 0;
};

// Direction class of a character, a small cut of the Unicode bidi classes.
enum class Dir { l, r, digit, mark, neutral };

Dir dir_class(uint32_t cp, hb_script_t s) {
  if (is_digit(cp)) return Dir::digit;
  if (is_mark(cp) || is_ignorable(cp)) return Dir::mark;
  if (is_letter(cp)) return is_rtl_script(s) ? Dir::r : Dir::l;
  return Dir::neutral;
}

// First strong character decides the paragraph direction.
bool paragraph_rtl(const std::vector<Char>& cs, size_t a, size_t b) {
  for (size_t i = a; i < b; ++i) {
    if (!is_letter(cs[i].cp)) continue;
    return is_rtl_script(hb_unicode_script(ufuncs(), cs[i].cp));
  }
  return false;
}

struct Resolved {
  hb_script_t script;
  int level;
};

// Script and embedding level of every char of [a, b). Marks follow their
// base; digits keep left-to-right order (level 2 inside right-to-left
// text); a neutral between two stretches of one direction takes it, otherwise
// the paragraph's. Scripts of neutrals and digits come from the neighbour
// of that direction.
std::vector<Resolved> resolve(const std::vector<Char>& cs, size_t a, size_t b, bool para_rtl) {
  const size_t n = b - a;
  std::vector<hb_script_t> script(n);
  std::vector<Dir> dir(n);
  for (size_t i = 0; i < n; ++i) {
    script[i] = hb_unicode_script(ufuncs(), cs[a + i].cp);
    dir[i] = dir_class(cs[a + i].cp, script[i]);
  }
  // Digits after right-to-left letters (or at the start of a right-to-left
  // paragraph) count as right-to-left for the neutrals around them.
  std::vector<Dir> strong(n);  // l or r for letters and digits, neutral otherwise
  {
    Dir last = para_rtl ? Dir::r : Dir::l;
    for (size_t i = 0; i < n; ++i) {
      if (dir[i] == Dir::l || dir[i] == Dir::r) last = dir[i];
      strong[i] = dir[i] == Dir::digit ? last : (dir[i] == Dir::l || dir[i] == Dir::r ? dir[i] : Dir::neutral);
    }
  }
  const Dir para = para_rtl ? Dir::r : Dir::l;
  std::vector<Dir> res(n);
  for (size_t i = 0; i < n;) {
    if (strong[i] != Dir::neutral) {
      res[i] = strong[i];
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && strong[j] == Dir::neutral) ++j;
    Dir before = i > 0 ? strong[i - 1] : para, after = j < n ? strong[j] : para;
    Dir d = before == after ? before : para;
    for (size_t k = i; k < j; ++k) res[k] = d;
    i = j;
  }
  // Marks take the direction of their base.
  for (size_t i = 1; i < n; ++i)
    if (dir[i] == Dir::mark && dir[i - 1] != Dir::neutral) res[i] = res[i - 1];

  std::vector<Resolved> out(n);
  for (size_t i = 0; i < n; ++i) {
    bool letter = dir[i] == Dir::l || dir[i] == Dir::r;
    hb_script_t s = letter ? script[i] : HB_SCRIPT_INVALID;
    if (!letter) {
      // The nearest letter of the resolved direction, looking back first.
      auto fits = [&](size_t k) { return (dir[k] == Dir::l || dir[k] == Dir::r) && dir[k] == res[i]; };
      for (size_t k = i; k-- > 0 && s == HB_SCRIPT_INVALID;)
        if (fits(k)) s = script[k];
      for (size_t k = i + 1; k < n && s == HB_SCRIPT_INVALID; ++k)
        if (fits(k)) s = script[k];
      if (s == HB_SCRIPT_INVALID && script[i] != HB_SCRIPT_COMMON && script[i] != HB_SCRIPT_INHERITED &&
          script[i] != HB_SCRIPT_UNKNOWN)
        s = script[i];  // e.g. Arabic punctuation in a text of no letters
      if (s == HB_SCRIPT_INVALID) s = res[i] == Dir::r ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN;
    }
    if (dir[i] == Dir::mark && i > 0) s = out[i - 1].script;
    int level;
    if (dir[i] == Dir::digit) level = para_rtl || strong[i] == Dir::r ? 2 : 0;
    else if (dir[i] == Dir::mark && i > 0) level = out[i - 1].level;
    else level = res[i] == Dir::r ? 1 : (para_rtl ? 2 : 0);
    out[i] = {s, level};
  }
  return out;
}

int pick_font(uint32_t cp, hb_script_t script, int prev_font) {
  if ((is_ignorable(cp) || is_mark(cp)) && prev_font >= 0 && (is_ignorable(cp) || detail::has_char(prev_font, cp)))
    return prev_font;
  int primary = detail::font_for(role_for(script));
  if (primary < 0) primary = detail::font_for(Role::latin);
  if (primary >= 0 && detail::has_char(primary, cp)) return primary;
  // Keep a neutral in the font of its neighbour when that font has it.
  if (prev_font >= 0 && detail::has_char(prev_font, cp)) return prev_font;
  for (int f = 0; f < detail::font_count(); ++f)
    if (detail::has_char(f, cp)) return f;
  return primary >= 0 ? primary : 0;
}

// Runs of one script, level and font, in visual order.
std::vector<Run> itemise(const std::vector<Char>& cs, size_t a, size_t b, bool para_rtl) {
  std::vector<Run> runs;
  if (a >= b) return runs;
  auto resolved = resolve(cs, a, b, para_rtl);
  int prev_font = -1;
  for (size_t i = a; i < b; ++i) {
    auto [s, level] = resolved[i - a];
    int font = pick_font(cs[i].cp, s, prev_font);
    if (runs.empty() || runs.back().script != s || runs.back().font != font || runs.back().level != level) {
      Run r;
      r.begin = i;
      r.script = s;
      r.font = font;
      r.level = level;
      r.rtl = level % 2 == 1;
      runs.push_back(r);
    }
    runs.back().end = i + 1;
    prev_font = font;
  }
  // Visual order: reverse from the highest level down to the lowest odd one.
  int max_level = 0;
  for (const auto& r : runs) max_level = std::max(max_level, r.level);
  for (int lvl = max_level; lvl >= 1; --lvl) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < lvl) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= lvl) ++j;
      std::reverse(runs.begin() + static_cast<ptrdiff_t>(i), runs.begin() + static_cast<ptrdiff_t>(j));
      i = j;
    }
  }
  return runs;
}

hb_language_t language_for(const std::vector<Char>& cs, const Run& r) {
  switch (r.script) {
    case HB_SCRIPT_ARABIC:
      // Letters only Persian uses (pe, che, zhe, gaf, Farsi yeh, keheh).
      for (size_t i = r.begin; i < r.end; ++i) {
        uint32_t c = cs[i].cp;
        if (c == 0x067E || c == 0x0686 || c == 0x0698 || c == 0x06AF || c == 0x06CC || c == 0x06A9 ||
            (c >= 0x06F0 && c <= 0x06F9))
          return hb_language_from_string("fa", -1);
      }
      return hb_language_from_string("ar", -1);
    case HB_SCRIPT_DEVANAGARI: return hb_language_from_string("hi", -1);
    case HB_SCRIPT_THAI: return hb_language_from_string("th", -1);
    case HB_SCRIPT_HAN: return hb_language_from_string("zh-cn", -1);
    case HB_SCRIPT_CYRILLIC: return hb_language_from_string("ru", -1);
    default: return hb_language_from_string("en", -1);
  }
}

struct ShapedGlyph {
  uint32_t glyph, cluster;
  int font;
  double dx, dy, advance;  // offsets and advance in pixels, y up
};

hb_buffer_t* shared_buffer() {
  static hb_buffer_t* buf = hb_buffer_create();
  return buf;
}

// Shapes one run; glyphs in visual order, clusters are byte offsets in `text`.
void shape_run(const std::string& text, const std::vector<Char>& cs, const Run& r, int size,
               std::vector<ShapedGlyph>& out) {
  detail::SizedFont* f = detail::sized(r.font, size);
  if (!f) return;
  hb_buffer_t* buf = shared_buffer();
  hb_buffer_reset(buf);
  uint32_t b0 = cs[r.begin].byte;
  uint32_t b1 = r.end < cs.size() ? cs[r.end].byte : static_cast<uint32_t>(text.size());
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), b0, static_cast<int>(b1 - b0));
  hb_buffer_set_direction(buf, r.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, r.script);
  hb_buffer_set_language(buf, language_for(cs, r));
  hb_shape(f->hb, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  for (unsigned i = 0; i < n; ++i)
    out.push_back({info[i].codepoint, info[i].cluster, r.font, pos[i].x_offset / 64.0, pos[i].y_offset / 64.0,
                   pos[i].x_advance / 64.0});
}

// ---- line breaking ---------------------------------------------------------------

// space: after a space; word: any other break the line-break rules allow,
// except thai_word: between two Thai words, found by the dictionary (a space
// in reach reads better); grapheme: inside a Thai word, only when no word
// break fits the line.
enum class Break { none, space, word, thai_word, grapheme };

struct Paragraph {
  size_t begin = 0, end = 0;  // char indices
  bool rtl = false;
};

// One line-break iterator per thread (creating one loads the rules and dictionaries).
icu::BreakIterator* line_breaker() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode st = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> b(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), st));
    if (U_FAILURE(st)) b.reset();
    return b;
  }();
  return it.get();
}

// Allowed break before char i of [a, b).
std::vector<Break> break_kinds(const std::string& text, const std::vector<Char>& cs, size_t a, size_t b,
                               const std::vector<size_t>& char_of_byte, const std::vector<bool>& cluster_start) {
  std::vector<Break> k(b - a, Break::none);
  auto thai = [&](size_t i) { return hb_unicode_script(ufuncs(), cs[i].cp) == HB_SCRIPT_THAI; };
  auto mark = [&](size_t i) {
    if (i <= a || i >= b || !cluster_start[i - a]) return;
    k[i - a] = is_space(cs[i - 1].cp) ? Break::space : thai(i - 1) && thai(i) ? Break::thai_word : Break::word;
  };
  const uint32_t b0 = cs[a].byte, b1 = b < cs.size() ? cs[b].byte : static_cast<uint32_t>(text.size());
  UErrorCode st = U_ZERO_ERROR;
  icu::BreakIterator* it = line_breaker();
  UText* ut = it ? utext_openUTF8(nullptr, text.data() + b0, b1 - b0, &st) : nullptr;
  if (ut && U_SUCCESS(st)) it->setText(ut, st);
  if (ut && U_SUCCESS(st)) {
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE && b0 + p < b1; p = it->next())
      mark(char_of_byte[b0 + p]);
  } else {
    for (size_t i = a + 1; i < b; ++i)  // no ICU data: spaces only
      if (is_space(cs[i - 1].cp) && !is_space(cs[i].cp)) mark(i);
  }
  if (ut) utext_close(ut);
  for (size_t i = a + 1; i < b; ++i) {
    uint32_t prev = cs[i - 1].cp, cur = cs[i].cp;
    if (k[i - a] != Break::none || !cluster_start[i - a] || extends_cluster(cur)) continue;
    if (thai(i - 1) && thai(i) && !is_thai_leading_vowel(prev)) k[i - a] = Break::grapheme;
  }
  return k;
}

// Line ranges (char indices, trailing spaces trimmed) of one paragraph.
std::vector<std::pair<size_t, size_t>> break_lines(const std::string& text, const std::vector<Char>& cs,
                                                   const Paragraph& p, int size, int wrap) {
  std::vector<std::pair<size_t, size_t>> lines;
  size_t a = p.begin, b = p.end;
  auto trim = [&](size_t s, size_t e) {
    while (e > s && is_space(cs[e - 1].cp)) --e;
    return e;
  };
  if (wrap <= 0 || a == b) {
    lines.emplace_back(a, trim(a, b));
    return lines;
  }
  // Measure: advance of every char, credited to the first char of its cluster.
  std::vector<double> adv(b - a, 0.0);
  std::vector<bool> cluster_start(b - a, false);
  std::vector<ShapedGlyph> glyphs;
  for (const Run& r : itemise(cs, a, b, p.rtl)) shape_run(text, cs, r, size, glyphs);
  std::vector<size_t> char_of_byte;  // byte offset -> char index
  char_of_byte.assign(text.size() + 1, 0);
  for (size_t i = a; i < b; ++i) char_of_byte[cs[i].byte] = i;
  for (const auto& g : glyphs) {
    size_t ci = char_of_byte[g.cluster];
    adv[ci - a] += g.advance;
    cluster_start[ci - a] = true;
  }
  cluster_start[0] = true;
  std::vector<double> prefix(b - a + 1, 0.0);
  for (size_t i = a; i < b; ++i) prefix[i - a + 1] = prefix[i - a] + adv[i - a];
  auto width = [&](size_t s, size_t e) { return prefix[trim(s, e) - a] - prefix[s - a]; };
  auto kinds = break_kinds(text, cs, a, b, char_of_byte, cluster_start);

  size_t start = a;
  while (start < b) {
    // The last break in reach of each strength: any, a Thai word break or
    // better, a space or other rule break.
    size_t best_any = 0, best_word = 0, best_strong = 0, first = 0;
    for (size_t j = start + 1; j <= b; ++j) {
      const Break kind = j == b ? Break::space : kinds[j - a];
      if (kind == Break::none) continue;
      if (!first) first = j;
      if (width(start, j) > wrap) break;
      best_any = j;
      if (kind != Break::grapheme) best_word = j;
      if (kind == Break::space || kind == Break::word) best_strong = j;
    }
    size_t cut;
    if (!best_any) cut = first;  // one unbreakable stretch wider than the line: let it stick out
    else if (best_any == b || best_any == best_strong) cut = best_any;
    else if (best_strong && width(start, best_strong) >= wrap / 3.0)
      cut = best_strong;  // a space in reach reads better than a break between or inside Thai words
    else if (best_word) cut = best_word;  // never inside a word while a word break fits
    else cut = best_any;
    lines.emplace_back(start, trim(start, cut));
    start = cut;
    while (start < b && is_space(cs[start].cp)) ++start;  // only after a forced cut
  }
  return lines;
}

}  // namespace

Layout layout(const std::string& utf8, int size, int wrap_width, LineAlign align) {
  Layout out;
  out.size = size;
  if (size <= 0 || !detail::ensure_init()) return out;
  std::vector<Char> cs = decode_utf8(utf8);

  std::vector<Paragraph> paras;
  size_t s = 0;
  for (size_t i = 0; i <= cs.size(); ++i) {
    if (i == cs.size() || cs[i].cp == '\n') {
      size_t e = i;
      if (e > s && cs[e - 1].cp == '\r') --e;
      paras.push_back({s, e, paragraph_rtl(cs, s, e)});
      s = i + 1;
    }
  }

  std::vector<int> fonts_used;
  for (const Paragraph& p : paras) {
    for (auto [la, lb] : break_lines(utf8, cs, p, size, wrap_width)) {
      LaidLine line;
      line.rtl = p.rtl;
      line.begin = la < cs.size() ? cs[la].byte : utf8.size();
      line.end = lb < cs.size() ? cs[lb].byte : utf8.size();
      std::vector<ShapedGlyph> glyphs;
      for (const Run& r : itemise(cs, la, lb, p.rtl)) {
        shape_run(utf8, cs, r, size, glyphs);
        if (std::find(fonts_used.begin(), fonts_used.end(), r.font) == fonts_used.end()) fonts_used.push_back(r.font);
      }
      double pen = 0;
      for (const auto& g : glyphs) {
        line.glyphs.push_back({g.glyph, g.font, g.cluster, pen + g.dx, -g.dy, g.advance});
        pen += g.advance;
      }
      line.width = pen;
      out.width = std::max(out.width, pen);
      out.lines.push_back(std::move(line));
    }
  }
  if (fonts_used.empty()) fonts_used.push_back(std::max(0, detail::font_for(Role::latin)));

  double asc = 0, desc = 0, pitch = 0;
  for (int f : fonts_used) {
    if (auto* sf = detail::sized(f, size)) {
      asc = std::max(asc, sf->ascender);
      desc = std::max(desc, sf->descender);
      pitch = std::max(pitch, sf->height);
    }
  }
  out.line_height = std::max(pitch, asc + desc);
  for (size_t i = 0; i < out.lines.size(); ++i) {
    LaidLine& line = out.lines[i];
    double x0 = align == LineAlign::left    ? 0
                : align == LineAlign::right ? out.width - line.width
                                            : (out.width - line.width) / 2;
    double base = asc + static_cast<double>(i) * out.line_height;
    for (auto& g : line.glyphs) {
      g.x += x0;
      g.y += base;
    }
  }
  return out;
}

}  // namespace eng::text
