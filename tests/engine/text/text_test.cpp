/*
 * Exercises text shaping, line breaking and drawing for many scripts through three calls: layout()
 * gives lines of placed glyphs, render() a bitmap, and render_fit() a bitmap held within a box. A
 * glyph's cluster is the byte offset of its character in the source text, and that is how the
 * tests trace glyphs back to characters; small UTF-8 helpers supply the same offsets. Expected
 * widths and wrap limits mostly come from measuring a text with the same engine, not from stored
 * pictures. The engine's state is shared by the whole program, so a test that shuts it down or
 * changes the font folders must leave it usable.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text.h"

namespace {

using namespace eng::text;

class Text : public ::testing::Test {
 protected:
  // Runs once for each suite, and the parameterised suites below inherit it, so init() is called
  // several times in one program and has to accept that.
  static void SetUpTestSuite() { ASSERT_TRUE(init()); }
};

// Code points of a UTF-8 text with their byte offsets.
std::vector<std::pair<uint32_t, size_t>> code_points(const std::string& s) {
  std::vector<std::pair<uint32_t, size_t>> out;
  // Expects well-formed UTF-8, as continuation bytes are not checked. The first byte gives the
  // length, and the shifted mask keeps its payload bits. For E0 B8 81 the length is 3 and the mask
  // 0x0F: 0, then 0x38, then 0xE01, the Thai letter U+0E01.
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.emplace_back(cp, i);
    i += len;
  }
  return out;
}

// Gives 0 when no character starts at this offset, which includes the end of the text.
uint32_t cp_at(const std::string& s, size_t byte) {
  for (auto [cp, b] : code_points(s))
    if (b == byte) return cp;
  return 0;
}

// The last character that starts before the offset, or 0 at the start of the text.
uint32_t cp_before(const std::string& s, size_t byte) {
  uint32_t prev = 0;
  for (auto [cp, b] : code_points(s)) {
    if (b >= byte) break;
    prev = cp;
  }
  return prev;
}

// The pointers refer into the Layout, so callers keep it in a named variable for as long as they
// use the result.
std::vector<const PlacedGlyph*> all_glyphs(const Layout& l) {
  std::vector<const PlacedGlyph*> out;
  for (const auto& line : l.lines)
    for (const auto& g : line.glyphs) out.push_back(&g);
  return out;
}

// Counts pixels with any alpha at all, faint edges included.
int ink_pixels(const Bitmap& b) {
  int n = 0;
  for (size_t i = 3; i < b.rgba.size(); i += 4) n += b.rgba[i] > 0;
  return n;
}

struct Sample {
  const char* lang;
  const char* text;
};

// Besides plain letters these hold some awkward characters: a narrow no-break space in the French
// text, a zero-width non-joiner in the Persian one, and two spaces in a row in "th2".
const Sample kSamples[] = {
    {"en", "Do you want to leave the game?"},
    {"ru", "Вы хотите выйти из игры?"},
    {"uk", "Ви хочете вийти з гри?"},
    {"de", "Möchtest du das Spiel verlassen?"},
    {"fr", "Voulez-vous quitter le jeu\u202F? L’aventure t’attend"},
    {"pl", "Czy chcesz wyjść z gry?"},
    {"ro", "Vrei să ieși din joc?"},
    {"tr", "Oyundan çıkmak istiyor musun?"},
    {"vi", "Bạn có muốn thoát khỏi trò chơi không?"},
    {"ar", "هل تريد الخروج من اللعبة؟"},
    {"fa", "آیا می‌خواهید از بازی خارج شوید؟"},
    {"hi", "क्या आप खेल से बाहर निकलना चाहते हैं?"},
    {"th", "คุณต้องการออกจากเกมหรือไม่?"},
    {"th2", "ไม่มีอินเทอร์เน็ต  กรุณาลองใหม่"},
    {"zh", "你想退出游戏吗？"},
};

// ---- every language -----------------------------------------------------------

TEST_F(Text, EverySampleRendersWithoutMissingGlyphs) {
  for (const auto& s : kSamples) {
    SCOPED_TRACE(s.lang);
    Layout l = layout(s.text, 32);
    ASSERT_EQ(l.lines.size(), 1u);
    ASSERT_FALSE(l.lines[0].glyphs.empty());
    // Glyph 0 is the one a font shows for a character it does not have.
    for (const PlacedGlyph* g : all_glyphs(l)) EXPECT_NE(g->glyph, 0u) << "cluster at byte " << g->cluster;
    Bitmap b = render(s.text, 32);
    ASSERT_FALSE(b.empty());
    EXPECT_GT(ink_pixels(b), 100);
  }
}

TEST_F(Text, GlyphsAreWhiteWithCoverageInAlpha) {
  Bitmap b = render("Hello", 40);
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(b.rgba.size(), static_cast<size_t>(b.width) * b.height * 4);
  // Both kinds must turn up. Partial coverage alone would also fit strokes that never become
  // solid, and full coverage alone would fit hard edges.
  bool partial = false, full = false;
  for (size_t i = 0; i < b.rgba.size(); i += 4) {
    ASSERT_EQ(b.rgba[i], 255);
    ASSERT_EQ(b.rgba[i + 1], 255);
    ASSERT_EQ(b.rgba[i + 2], 255);
    partial |= b.rgba[i + 3] > 0 && b.rgba[i + 3] < 255;
    full |= b.rgba[i + 3] == 255;
  }
  EXPECT_TRUE(partial) << "edges are anti-aliased";
  EXPECT_TRUE(full);
}

TEST_F(Text, BitmapIsTheInkBoxWithItsMargin) {
  Bitmap b = render("Hello", 40);
  ASSERT_FALSE(b.empty());
  auto alpha = [&](int x, int y) { return b.rgba[(static_cast<size_t>(y) * b.width + x) * 4 + 3]; };
  // The limits start inside out, so the first pixel with ink sets all four.
  int minx = b.width, maxx = -1, miny = b.height, maxy = -1;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (alpha(x, y)) {
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
      }
  // The margin must be exact on every side: ink that starts later means wasted space, and ink that
  // starts earlier means a cut margin. Columns count from 0, hence the -1 on the far edges.
  EXPECT_EQ(minx, kMargin);
  EXPECT_EQ(miny, kMargin);
  EXPECT_EQ(maxx, b.width - 1 - kMargin);
  EXPECT_EQ(maxy, b.height - 1 - kMargin);
}

TEST_F(Text, LinesStandAgainstEachOtherAsTheirAlignmentSays) {
  struct Case {
    LineAlign align;
    const char* name;
  } cases[] = {{LineAlign::left, "left"}, {LineAlign::center, "center"}, {LineAlign::right, "right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A wrap width of 0 means no wrapping, so the newline alone makes the two lines.
    Bitmap b = render("II\nHHHHHHHH", 40, 0, c.align);
    ASSERT_FALSE(b.empty());
    // Ink columns of the upper and the lower line.
    int lo[2] = {b.width, b.width}, hi[2] = {-1, -1};
    // Splitting the bitmap at half its height separates the lines because both consist of capitals
    // of the same height. The threshold of 128 ignores faint edge pixels.
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (b.rgba[(static_cast<size_t>(y) * b.width + x) * 4 + 3] > 128) {
          int l = y < b.height / 2 ? 0 : 1;
          lo[l] = std::min(lo[l], x), hi[l] = std::max(hi[l], x);
        }
    ASSERT_LT(hi[0] - lo[0], (hi[1] - lo[1]) / 2);  // the short line is the upper one
    if (c.align == LineAlign::left) EXPECT_NEAR(lo[0], lo[1], 4);
    if (c.align == LineAlign::right) EXPECT_NEAR(hi[0], hi[1], 4);
    // The sum of both edges is twice the middle, so a difference of 6 allows the centres to be 3
    // pixels apart.
    if (c.align == LineAlign::center) EXPECT_NEAR(lo[0] + hi[0], lo[1] + hi[1], 6);
  }
}

TEST_F(Text, BlankTextGivesAnEmptyBitmap) {
  EXPECT_TRUE(render("", 30).empty());
  // Blanks and a line break leave no ink, so there is no box to cut a bitmap from.
  EXPECT_TRUE(render("   \n ", 30).empty());
}

TEST_F(Text, OddInputStillRenders) {
  const char* cases[] = {
      "ab\xff\xfe cd",            // broken UTF-8
      "\xcc\x81" "abc",            // a combining mark with no base
      "one\r\ntwo",               // Windows line end
      "\tTab and  two  spaces ",  // tabs and runs of blanks
      "\xd8\xa7",                 // a lone Arabic letter
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(render(c, 24).empty());
    // The narrow width sends the same input through line breaking as well.
    EXPECT_FALSE(render(c, 24, 40).empty());
  }
  Layout crlf = layout("one\r\ntwo", 24);
  ASSERT_EQ(crlf.lines.size(), 2u);
  // The end is exclusive: "one" takes bytes 0 to 2, and the carriage return at 3 stays out of the
  // line.
  EXPECT_EQ(crlf.lines[0].end, 3u);
}

TEST_F(Text, RendersAgainAfterShutdown) {
  Bitmap before = render("Hello", 30);
  shutdown();
  // Renders with no init() in between, so the engine has to start itself again; the tests that
  // follow profit from that too.
  Bitmap after = render("Hello", 30);
  EXPECT_EQ(before.rgba, after.rgba);
}

// ---- Latin ----------------------------------------------------------------------

TEST_F(Text, LatinWidthGrowsWithLengthAndSize) {
  Bitmap a = render("Hello", 32), b = render("Hello Hello", 32), c = render("Hello", 48);
  ASSERT_FALSE(a.empty());
  EXPECT_GT(b.width, a.width * 3 / 2);
  EXPECT_GT(c.width, a.width);
  EXPECT_GT(c.height, a.height);
}

TEST_F(Text, WrapSplitsIntoLinesThatFitTheWidth) {
  const std::string text = "Hello there, would you like to play another round with us today?";
  const int wrap = 220;
  Layout one = layout(text, 30), wrapped = layout(text, 30, wrap);
  ASSERT_EQ(one.lines.size(), 1u);
  // Makes sure that wrapping is needed at all, or the checks below would prove nothing.
  ASSERT_GT(one.width, wrap);
  EXPECT_GE(wrapped.lines.size(), 3u);
  for (const auto& line : wrapped.lines) {
    EXPECT_LE(line.width, wrap);
    // Lines are whole words: each starts after a space (or at the start).
    EXPECT_TRUE(line.begin == 0 || text[line.begin - 1] == ' ');
    // The space at a break belongs to neither line: one line ends just before it and the next
    // begins just after it.
    EXPECT_TRUE(line.end == text.size() || text[line.end] == ' ');
  }
  Bitmap b1 = render(text, 30), b2 = render(text, 30, wrap);
  EXPECT_GT(b2.height, b1.height * 2);
  EXPECT_LE(b2.width, wrap + 2 * kMargin + 4);  // a glyph may overhang its advance a little
}

TEST_F(Text, NewlineBreaksAndLinesAreCentred) {
  const std::string text = "Hi\nHello there";
  Layout l = layout(text, 30);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(text.substr(l.lines[0].begin, l.lines[0].end - l.lines[0].begin), "Hi");
  EXPECT_EQ(text.substr(l.lines[1].begin, l.lines[1].end - l.lines[1].begin), "Hello there");
  EXPECT_GT(l.line_height, 30 * 0.9);
  const auto& shorter = l.lines[0];
  double left = shorter.glyphs.front().x, right = shorter.glyphs.back().x + shorter.glyphs.back().advance;
  // Glyph positions already include the line's shift. The layout is as wide as its widest line, so
  // equal gaps on the left and the right mean the short line is centred.
  EXPECT_NEAR(left, l.width - right, 0.01);
  // Both lines begin with "H", so any offset within the glyph cancels out and the line height
  // remains.
  EXPECT_NEAR(l.lines[1].glyphs.front().y - l.lines[0].glyphs.front().y, l.line_height, 0.01);
}

// ---- right to left ------------------------------------------------------------

struct RtlCase {
  const char* name;
  std::string text;
  friend void PrintTo(const RtlCase& c, std::ostream* os) { *os << c.name; }
};

class RtlText : public Text, public ::testing::WithParamInterface<RtlCase> {};

TEST_P(RtlText, LettersJoinAndRunRightToLeft) {
  const std::string& text = GetParam().text;
  Layout l = layout(text, 40);
  ASSERT_EQ(l.lines.size(), 1u);
  const auto& glyphs = l.lines[0].glyphs;
  ASSERT_FALSE(glyphs.empty());
  EXPECT_TRUE(l.lines[0].rtl);
  // Joined forms: shaped alone, each letter takes its isolated form.
  std::set<uint32_t> isolated;
  int letters = 0;
  for (auto [cp, byte] : code_points(text)) {
    // A space and the zero-width non-joiner have no joined form, so they do not count as letters.
    if (cp == ' ' || cp == 0x200C) continue;
    ++letters;
    // The Arabic and Persian letters here lie below 0x800 and take two bytes; nothing in these
    // texts needs more than three.
    std::string one = text.substr(byte, cp < 0x800 ? 2 : 3);
    Layout alone = layout(one, 40);
    for (const PlacedGlyph* g : all_glyphs(alone)) isolated.insert(g->glyph);
  }
  int joined = 0;
  // A glyph that no single letter produced on its own must be an initial, medial or final form.
  for (const auto& g : glyphs) joined += !isolated.count(g.glyph);
  // A third is enough, since several Arabic letters never join to the one after them and often
  // keep their isolated shape.
  EXPECT_GE(joined, letters / 3) << "of " << letters << " letters";
  // The first character in reading order sits at the right, the last at the left.
  auto first = std::find_if(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& g) { return g.cluster == 0; });
  ASSERT_NE(first, glyphs.end());
  for (const auto& g : glyphs) EXPECT_LE(g.x, first->x + 0.01);
  // Glyphs are stored from left to right as seen, so the first one in the list belongs to the last
  // character of the text.
  EXPECT_EQ(glyphs.front().cluster, code_points(text).back().second);
}

INSTANTIATE_TEST_SUITE_P(Scripts, RtlText,
                         ::testing::Values(RtlCase{"Arabic", "هل تريد الخروج من اللعبة؟"},
                                           RtlCase{"Persian", "آیا می‌خواهید از بازی خارج شوید؟"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Text, NumbersAndLatinInsideRightToLeftStayLeftToRight) {
  const std::string text = "العدد 123 و ABC هنا";
  Layout l = layout(text, 40);
  ASSERT_EQ(l.lines.size(), 1u);
  auto x_of = [&](char c) {
    // Searching for a single byte works because an ASCII byte cannot occur inside a multi-byte
    // UTF-8 character.
    size_t byte = text.find(c);
    for (const auto& g : l.lines[0].glyphs)
      if (g.cluster == byte) return g.x;
    ADD_FAILURE() << "no glyph for " << c;
    return 0.0;
  };
  EXPECT_LT(x_of('1'), x_of('2'));
  EXPECT_LT(x_of('2'), x_of('3'));
  EXPECT_LT(x_of('A'), x_of('B'));
  EXPECT_LT(x_of('B'), x_of('C'));
  // Logical order right to left between the stretches: the number comes before ABC.
  EXPECT_GT(x_of('1'), x_of('C'));
  // The blank between ABC and the Arabic word after it sits between them, not inside ABC.
  double space_after_c = -1;
  for (const auto& g : l.lines[0].glyphs)
    if (g.cluster == text.find('C') + 1) space_after_c = g.x;
  EXPECT_LT(space_after_c, x_of('A'));
  // The text opens with an Arabic word, so its first letter stands to the right of the whole
  // number, whose rightmost digit is 3.
  for (const auto& g : l.lines[0].glyphs)
    if (g.cluster == 0) {
      EXPECT_GT(g.x, x_of('3'));
    }
}

TEST_F(Text, ArabicWordInLatinLineKeepsTheLineLeftToRight) {
  const std::string text = "Hi مرحبا there";
  Layout l = layout(text, 40);
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_FALSE(l.lines[0].rtl);
  const auto& g = l.lines[0].glyphs;
  // In a left-to-right line the order seen agrees with the order in the text at both ends: "H" at
  // byte 0 comes first and the final "e" last.
  EXPECT_EQ(g.front().cluster, 0u);
  EXPECT_EQ(g.back().cluster, text.size() - 1);
  size_t arabic = text.find("م");
  double x_first_arabic = 0, x_last_arabic = 0;
  for (const auto& p : g) {
    if (p.cluster == arabic) x_first_arabic = p.x;
    // Arabic letters take two bytes, so the last one starts two bytes before the space.
    if (p.cluster == text.find(" there") - 2) x_last_arabic = p.x;
  }
  EXPECT_GT(x_first_arabic, x_last_arabic);
  // The blanks on either side of the Arabic word stay on their own sides.
  for (const auto& p : g) {
    if (p.cluster == 2) {
      // Inside the Arabic word the last letter is the leftmost, so the space after "Hi" has to lie
      // left of that one, and the space before "there" right of the first letter.
      EXPECT_LT(p.x, x_last_arabic);
    }
    if (p.cluster == text.find(" there")) {
      EXPECT_GT(p.x, x_first_arabic);
    }
  }
}

// ---- Devanagari ---------------------------------------------------------------

TEST_F(Text, HindiBreaksOnlyAtSpaces) {
  const std::string text = "क्या आप खेल से बाहर निकलना चाहते हैं?";
  Layout one = layout(text, 32);
  // A third of the full width forces at least three lines, whatever the installed font measures.
  Layout l = layout(text, 32, static_cast<int>(one.width / 3));
  ASSERT_GE(l.lines.size(), 3u);
  for (const auto& line : l.lines) {
    EXPECT_TRUE(line.begin == 0 || text[line.begin - 1] == ' ');
    EXPECT_TRUE(line.end == text.size() || text[line.end] == ' ');
    for (const auto& g : line.glyphs) EXPECT_NE(g.glyph, 0u);
  }
  // The conjunct "क्य" shapes to fewer glyphs than its three characters.
  Layout kya = layout("क्या", 32);
  // The whole word has four code points, counting the vowel sign after the conjunct, so fewer than
  // four glyphs means that some were merged.
  EXPECT_LT(kya.lines[0].glyphs.size(), 4u);
}

// ---- Thai -------------------------------------------------------------------------

TEST_F(Text, ThaiQuestionMarkComesFromTheFallbackFont) {
  const std::string text = "คุณต้องการออกจากเกมหรือไม่?";
  Layout l = layout(text, 32);
  bool found = false;
  for (const PlacedGlyph* g : all_glyphs(l)) {
    EXPECT_NE(g->glyph, 0u);
    // The question mark is a single byte, so its cluster is the last byte offset. The font is
    // chosen glyph by glyph: one foreign character must not move the Thai letters to another font.
    if (g->cluster == text.size() - 1) {
      found = true;
      EXPECT_EQ(font_file(g->font), "NotoSans-Regular.ttf");
    } else {
      EXPECT_EQ(font_file(g->font), "NotoSansThai-Regular.ttf");
    }
  }
  EXPECT_TRUE(found);
}

// Thai vowel signs and tone marks that belong to the consonant before them; a line that started
// with one would have torn it off its base.
bool thai_extends(uint32_t cp) {
  return cp == 0x0E31 || (cp >= 0x0E33 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

TEST_F(Text, ThaiWrapsBetweenClustersOnly) {
  const std::string text = "คุณต้องการออกจากเกมหรือไม่?";
  Layout one = layout(text, 32);
  for (int parts : {2, 3, 5}) {
    SCOPED_TRACE(parts);
    // Rounding down keeps the limit at or below an equal share of the width, so the text needs at
    // least that many lines.
    const int wrap = static_cast<int>(one.width / parts);
    Layout l = layout(text, 32, wrap);
    ASSERT_GE(l.lines.size(), static_cast<size_t>(parts));
    for (size_t i = 1; i < l.lines.size(); ++i) {
      size_t b = l.lines[i].begin;
      EXPECT_FALSE(thai_extends(cp_at(text, b))) << "line " << i << " starts with a mark";
      // The vowels U+0E40 to U+0E44 are written before the consonant they belong to, so a break
      // right after one would leave it alone at the end of a line.
      EXPECT_FALSE(cp_before(text, b) >= 0x0E40 && cp_before(text, b) <= 0x0E44) << "leading vowel left behind";
      EXPECT_NE(cp_at(text, b), static_cast<uint32_t>('?'));
      // This text has no spaces, so nothing may be dropped at a break and each line must begin
      // where the previous one ended.
      EXPECT_EQ(l.lines[i - 1].end, b) << "no character lost";
    }
    for (const auto& line : l.lines) EXPECT_LE(line.width, wrap);
  }
}

TEST_F(Text, ThaiPrefersTheSpace) {
  const std::string text = "ไม่มีอินเทอร์เน็ต  กรุณาลองใหม่";
  Layout one = layout(text, 32);
  // At 0.8 of the width more of the second phrase would still fit on the first line. The break
  // must fall at the blanks all the same, and both of them disappear from the start of the next
  // line.
  Layout l = layout(text, 32, static_cast<int>(one.width * 0.8));
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(text.substr(l.lines[1].begin), "กรุณาลองใหม่");
}

// ---- Chinese --------------------------------------------------------------------

TEST_F(Text, ChineseWrapsBetweenCharacters) {
  const std::string text = "你想退出游戏吗？";
  Layout one = layout(text, 32);
  ASSERT_EQ(one.lines.size(), 1u);
  // Room for three characters, each as wide as the font size, with 4 to spare. The eight
  // characters therefore need at least three lines.
  Layout l = layout(text, 32, 32 * 3 + 4);
  ASSERT_GE(l.lines.size(), 3u);
  for (size_t i = 0; i < l.lines.size(); ++i) {
    EXPECT_LE(l.lines[i].width, 32 * 3 + 4);
    // Each character in this text takes three bytes, so a remainder would mean that a break fell
    // inside one.
    EXPECT_EQ((l.lines[i].end - l.lines[i].begin) % 3, 0u);  // whole characters
    if (i) {
      EXPECT_NE(cp_at(text, l.lines[i].begin), 0xFF1Fu) << "the question mark never starts a line";
    }
  }
  for (const PlacedGlyph* g : all_glyphs(l)) EXPECT_EQ(font_file(g->font), "wqy-microhei.ttc");
}

// ---- line breaks, every script ------------------------------------------------------

struct BreakCase {
  const char* label;
  const char* text;
  const char* fits;  // the wrap width is this text's width: what must still fit on the first line
  std::vector<std::string> lines;
};

class LineBreaks : public Text, public ::testing::WithParamInterface<BreakCase> {};

// Each line ends at a break the script allows, and takes all it can.
TEST_P(LineBreaks, EachLineEndsAtAnAllowedBreak) {
  // The text in "fits" stops in the middle of a word or just before a mark that may not start a
  // line. Filling the line to the last character would therefore break in the wrong place, and the
  // expected first line is shorter than what there is room for.
  const BreakCase& c = GetParam();
  // Rounding up and adding 1 keeps a fraction of a pixel from pushing out text that must fit.
  const int wrap = static_cast<int>(std::ceil(layout(c.fits, 32).width)) + 1;
  Layout l = layout(c.text, 32, wrap);
  std::vector<std::string> got;
  for (const auto& line : l.lines) got.push_back(std::string(c.text).substr(line.begin, line.end - line.begin));
  EXPECT_EQ(got, c.lines);
  for (const PlacedGlyph* g : all_glyphs(l)) EXPECT_NE(g->glyph, 0u);
}

// In "latin_hyphen" there is room for "Leave the well-kn", but the line must go back to the
// hyphen. In "chinese" all but the question mark would fit, so the character before it moves down
// with it. Where a line ends at a space, the expected strings contain no trace of that space.
INSTANTIATE_TEST_SUITE_P(
    Scripts, LineBreaks,
    ::testing::Values(
        // The exit question: never inside "ออก" (to leave), even when one more letter would fit.
        BreakCase{"thai_exit", "คุณแน่ใจหรือว่าคุณต้องการออก?", "คุณแน่ใจหรือว่าคุณต้องการอ",
                  {"คุณแน่ใจหรือว่าคุณต้องการ", "ออก?"}},
        BreakCase{"thai_words", "คุณต้องการออกจากเกมหรือไม่?", "คุณต้องการออกจา", {"คุณต้องการออก", "จากเกมหรือไม่?"}},
        // The full-width question mark stays with the character before it.
        BreakCase{"chinese", "你想退出游戏吗？", "你想退出游戏吗", {"你想退出游戏", "吗？"}},
        BreakCase{"hindi", "क्या आप खेल से बाहर निकलना चाहते हैं?", "क्या आप खेल से बाहर नि",
                  {"क्या आप खेल से बाहर", "निकलना चाहते हैं?"}},
        BreakCase{"arabic", "هل تريد الخروج من اللعبة؟", "هل تريد الخروج من ال", {"هل تريد الخروج من", "اللعبة؟"}},
        // After a hyphen, as the Unicode rules allow.
        BreakCase{"latin_hyphen", "Leave the well-known game?", "Leave the well-kn", {"Leave the well-", "known game?"}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- fitting --------------------------------------------------------------------

TEST_F(Text, RenderFitKeepsWithinItsBox) {
  struct Case {
    const char* text;
    // The size is the starting point, and the box is too small for the text at that size on one
    // line, so wrapping, shrinking or both must happen. The last case is one long word with no
    // place to break, which leaves shrinking.
    int size, w, h;
  };
  const Case cases[] = {
      {"Do you like our game? Please rate it and tell your friends about it!", 32, 400, 120},
      {"Нам важно ваше мнение. Пожалуйста, оцените игру, это поможет нам сделать её лучше!", 32, 300, 90},
      {"هل تعجبك لعبتنا؟ يرجى تقييمها وإخبار أصدقائك عنها", 32, 250, 80},
      {"क्या आपको हमारा खेल पसंद है? कृपया इसे रेट करें", 40, 200, 100},
      {"คุณชอบเกมของเราไหม กรุณาให้คะแนนเกมนี้ด้วย", 40, 180, 90},
      {"你喜欢我们的游戏吗？请给它评分并告诉你的朋友！", 40, 160, 80},
      {"Supercalifragilisticexpialidocious", 60, 150, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Bitmap b = render_fit(c.text, c.size, c.w, c.h);
    ASSERT_FALSE(b.empty());
    EXPECT_LE(b.width, c.w);
    EXPECT_LE(b.height, c.h);
    // Without a lower bound, a bitmap shrunk to a few pixels would pass as well.
    EXPECT_GT(b.width, c.w / 3) << "shrunk no further than needed";
  }
}

TEST_F(Text, RenderFitKeepsTheSizeWhenItFits) {
  Bitmap fit = render_fit("OK", 40, 1000, 1000), plain = render("OK", 40);
  EXPECT_EQ(fit.width, plain.width);
  EXPECT_EQ(fit.height, plain.height);
  // Equal pixels show that a box far larger than the text neither shrinks nor enlarges it.
  EXPECT_EQ(fit.rgba, plain.rgba);
}

// ---- fonts ----------------------------------------------------------------------

TEST_F(Text, FontFolderOverrideIsSearchedFirst) {
  // A Thai font of another design under the standard name wins over the system one.
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TEST_BINARY_DIR) / "text_test_fonts";
  const fs::path serif = "/usr/share/fonts/truetype/noto/NotoSerifThai-Regular.ttf";
  // Checked before anything is changed, since copying a file that does not exist would throw.
  if (!fs::exists(serif)) GTEST_SKIP() << "no second Thai font installed";
  fs::create_directories(dir);
  // The copy takes the name of the standard Thai font, so the file name alone cannot tell which of
  // the two was used; the change in width further down does.
  fs::copy_file(serif, dir / "NotoSansThai-Regular.ttf", fs::copy_options::overwrite_existing);
  const std::string thai = "คุณต้องการออกจากเกม";
  const double system_width = layout(thai, 32).width;

  // The folder that does not exist comes first in the list, so the search has to pass over it and
  // go on to the next.
  set_font_dirs({(dir / "missing").string(), dir.string()});
  Layout l = layout(thai, 32);
  ASSERT_EQ(l.lines.size(), 1u);
  // Copied out while the override is still in force, because the glyph's font id comes from the
  // fonts found under it.
  const std::string name = font_file(l.lines[0].glyphs[0].font);
  // An empty list brings the system fonts back. This comes before the folder is removed and before
  // the checks, so later tests find the usual fonts even when a check below fails.
  set_font_dirs({});
  fs::remove_all(dir);

  EXPECT_EQ(name, "NotoSansThai-Regular.ttf");
  EXPECT_GT(std::abs(l.width - system_width), 1.0);
  EXPECT_NEAR(layout(thai, 32).width, system_width, 0.01) << "back to the system fonts";
}

}  // namespace
