// The text sprites, rendered headless with the real shaping: every slot in
// every language, their boxes, origins, the rebuild after a language change
// and the rate text's one and two lines.
#include "shell/texts/text_sprites.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/text.h"
#include "shell/core/globals.h"
#include "shell/texts/loc_table.h"

namespace {

using game::g;

// Fixture that brings up a small headless window and the text engine for the tests below. They
// follow one path: build() fills a table for a language, render_text_sprites() turns it into the
// sprites in g().spr_text, and the assertions read those sprites back through eng::gfx.
class TextSpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    eng::gfx::WindowConfig cfg;
    cfg.width = 256;
    cfg.height = 144;
    cfg.headless = true;
    // A fatal failure here makes gtest skip the test body, so no test renders without graphics and
    // text; TearDown still runs.
    ASSERT_TRUE(eng::gfx::init(cfg));
    ASSERT_TRUE(eng::text::init());
  }
  void TearDown() override {
    // The sprites go first, while g().spr_text still holds their ids and the graphics are still
    // up. Empty slots are passed to sprite_delete too, as invalid ids.
    for (eng::SpriteId s : g().spr_text) eng::gfx::sprite_delete(s);
    game::reset_globals();
    eng::gfx::shutdown();
  }

  // The language reaches kep_scr_loc_text through g().current_mod, so the global has to be set
  // before the call. It keeps that language after build() returns.
  game::LocTable build(const std::string& lang) {
    g().current_mod = lang;
    game::LocTable t;
    game::kep_scr_loc_text(t);
    return t;
  }
};

// The listed slots need not cover 0 to kTextSlotCount - 1; the gaps are the slots that must stay
// without a sprite.
std::set<int> listed_slots() {
  std::set<int> out;
  for (const game::TextSlot& s : game::text_slots()) out.insert(s.slot);
  return out;
}

// Largest alpha in the sprite: a rendered text has ink.
int max_alpha(eng::SpriteId s) {
  std::vector<uint8_t> px = eng::gfx::sprite_pixels(s);
  int m = 0;
  // Pixels take four bytes with alpha last, so the walk starts at byte 3 and steps by 4. A sprite
  // without pixels gives 0.
  for (size_t i = 3; i < px.size(); i += 4) m = std::max<int>(m, px[i]);
  return m;
}

TEST_F(TextSpritesTest, EverySlotInEveryLanguageRendersInsideItsBox) {
  for (std::string_view lang : game::loc_langs()) {
    game::LocTable t = build(std::string(lang));
    game::render_text_sprites(t);
    // Fatal on a wrong size, because the loops below index the vector by slot number.
    ASSERT_EQ(g().spr_text.size(), size_t(game::kTextSlotCount));
    const std::set<int> listed = listed_slots();
    for (int i = 0; i < game::kTextSlotCount; ++i) {
      if (!listed.count(i)) {
        EXPECT_FALSE(g().spr_text[i].valid()) << "slot " << i << " should stay empty";
      }
    }
    for (const game::TextSlot& s : game::text_slots()) {
      SCOPED_TRACE(std::string(lang) + " slot " + std::to_string(s.slot));
      eng::SpriteId spr = g().spr_text[s.slot];
      ASSERT_TRUE(eng::gfx::sprite_exists(spr));
      const int w = eng::gfx::sprite_width(spr), h = eng::gfx::sprite_height(spr);
      // A width of exactly two margins would leave no room for text between them, hence the strict
      // comparison.
      EXPECT_GT(w, 2 * eng::text::kMargin);
      EXPECT_GT(h, 2 * eng::text::kMargin);
      EXPECT_EQ(max_alpha(spr), 255) << "no solid ink";
      // Dividing by 2.0 keeps the half pixel of odd sizes: a width of 101 needs an origin of 50.5,
      // not 50.
      EXPECT_DOUBLE_EQ(eng::gfx::sprite_xorigin(spr), w / 2.0);
      EXPECT_DOUBLE_EQ(eng::gfx::sprite_yorigin(spr), h / 2.0);
      // For a fitted slot the box limits the whole sprite, margins included, in both directions.
      // For the others the width is where lines wrap, so the two margins come on top and the
      // height is not bounded.
      if (s.fitted) {
        EXPECT_LE(w, s.width);
        EXPECT_LE(h, s.height);
      } else {
        EXPECT_LE(w, s.width + 2 * eng::text::kMargin);
      }
      // Every character found a glyph in some font.
      for (const auto& line :
           eng::text::layout(game::text_slot_text(s, t, false), s.size, s.fitted ? 0 : s.width).lines) {
        // Index 0 is the glyph a font draws for characters it lacks, so a single 0 means that none
        // of the fonts covered that character.
        for (const auto& glyph : line.glyphs) EXPECT_NE(glyph.glyph, 0u) << "missing glyph";
      }
    }
  }
}

TEST_F(TextSpritesTest, RerenderDeletesTheOldSpritesAndShowsTheNewLanguage) {
  game::LocTable t = build("en");
  game::render_text_sprites(t);
  // A copy of the ids, since the rerender fills g().spr_text with new ones and the old ones are
  // needed to check their deletion.
  const std::vector<eng::SpriteId> old = g().spr_text;
  // The pixels must be read before the rerender, which deletes these sprites.
  const std::vector<uint8_t> en_other_games = eng::gfx::sprite_pixels(old[3]);
  const std::vector<uint8_t> en_retry = eng::gfx::sprite_pixels(old[17]);

  g().current_mod = "de";
  // Refills the same table, so it has to come after the change of current_mod and before the
  // rerender that reads the table.
  game::kep_scr_change_loc(t);
  game::rerender_text_sprites(t);
  for (eng::SpriteId s : old) {
    // Slots that never had a sprite hold an id that tests false; there is nothing to look up for
    // them.
    if (s) {
      EXPECT_FALSE(eng::gfx::sprite_exists(s)) << "sprite " << s.id << " leaked";
    }
  }
  for (int slot : listed_slots()) EXPECT_TRUE(eng::gfx::sprite_exists(g().spr_text[slot])) << slot;
  // Slot 3 holds a translated text, so its German pixels must differ. Slot 17 is the counterpart
  // that must match byte for byte.
  EXPECT_NE(eng::gfx::sprite_pixels(g().spr_text[3]), en_other_games);
  // The fixed English words look the same in every language.
  EXPECT_EQ(eng::gfx::sprite_pixels(g().spr_text[17]), en_retry);
}

TEST_F(TextSpritesTest, RateTextHasOneLineFirstAndTwoAfterALanguageChange) {
  for (const char* lang : {"en", "ar", "hi", "zh", "th", "ru"}) {
    SCOPED_TRACE(lang);
    game::LocTable t = build(lang);
    std::string q(game::loc_text(lang, "like_game")), a(game::loc_text(lang, "rate_it"));
    // No wrapping width is given, so the number of lines comes from the breaks in the composed
    // text and not from its length.
    EXPECT_EQ(eng::text::layout(game::rate_text_one_line(q, a), 32).lines.size(), 1u);
    EXPECT_EQ(eng::text::layout(game::rate_text_two_lines(q, a), 32).lines.size(), 2u);

    game::render_text_sprites(t);
    const int h1 = eng::gfx::sprite_height(g().spr_text[game::kRateTextSlot]);
    // The table and language stay the same here: being a rerender is enough to switch the slot to
    // the two-line text.
    game::rerender_text_sprites(t);
    const int h2 = eng::gfx::sprite_height(g().spr_text[game::kRateTextSlot]);
    // Integer arithmetic: with h1 = 51 the bound is 153 / 2 = 76, so h2 must be at least 77.
    // Margins do not grow with the number of lines, so twice the height is not required.
    EXPECT_GT(h2, h1 * 3 / 2) << "second rendering should have two lines";
    EXPECT_LE(h2, 120);
  }
}

TEST_F(TextSpritesTest, KitRenderers) {
  const std::string text = "Ops, Nessuna connessione Internet rilevata!";
  // The last argument is the wrapping width. 0 keeps the text on one line, while 200 below breaks
  // it and makes the sprite taller.
  const eng::SpriteId line = game::_text_to_sprite(text, 30, 6, 0);
  const eng::SpriteId wrapped = game::_text_to_sprite(text, 30, 6, 200);
  ASSERT_TRUE(line && wrapped);
  EXPECT_GT(eng::gfx::sprite_width(line), 200);
  EXPECT_LE(eng::gfx::sprite_width(wrapped), 200 + 2 * eng::text::kMargin);
  EXPECT_GT(eng::gfx::sprite_height(wrapped), eng::gfx::sprite_height(line));

  // Shrunk into boxes narrower or lower than the text at its size.
  const std::pair<int, int> boxes[] = {{150, 100}, {300, 30}, {90, 200}};
  for (auto [w, h] : boxes) {
    const eng::SpriteId s = game::kep_resize(40, text, 6, w, h);
    ASSERT_TRUE(s);
    EXPECT_LE(eng::gfx::sprite_width(s), w) << w << "x" << h;
    EXPECT_LE(eng::gfx::sprite_height(s), h) << w << "x" << h;
    // TearDown deletes only what g().spr_text holds, so sprites made directly by a test are
    // deleted by that test.
    eng::gfx::sprite_delete(s);
  }

  const int w = eng::gfx::sprite_width(line), h = eng::gfx::sprite_height(line);
  // Alignment codes with the origin they must give: 0 is the left or top edge, 1 the middle, 2 the
  // right or bottom edge. The same code is passed for both axes.
  const std::pair<int, std::pair<double, double>> aligns[] = {
      {0, {0.0, 0.0}}, {1, {w / 2.0, h / 2.0}}, {2, {double(w), double(h)}}};
  for (auto [a, origin] : aligns) {
    game::text_sprite_align(line, a, a);
    EXPECT_DOUBLE_EQ(eng::gfx::sprite_xorigin(line), origin.first) << a;
    EXPECT_DOUBLE_EQ(eng::gfx::sprite_yorigin(line), origin.second) << a;
  }
  eng::gfx::sprite_delete(line);
  eng::gfx::sprite_delete(wrapped);
}

// The box of the inked pixels of a sprite (x0, y0, x1, y1), or all -1 when
// it has none.
std::array<int, 4> ink_box(eng::SpriteId s) {
  const int w = eng::gfx::sprite_width(s), h = eng::gfx::sprite_height(s);
  const std::vector<uint8_t> px = eng::gfx::sprite_pixels(s);
  // The corners are inclusive, so the inked width is x1 - x0 + 1.
  std::array<int, 4> box{-1, -1, -1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[(size_t(y) * w + x) * 4 + 3] > 0) {
        // The first inked pixel replaces the -1 markers. Without this step std::min would keep -1
        // as the left and top edge for good.
        if (box[0] < 0) box = {x, y, x, y};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
  return box;
}

// The rate text as the dialog shows it, in the scripts that shape hardest:
// every character has its glyph, and both renderings fit the dialog's text
// box with their ink, the second one on two lines.
TEST_F(TextSpritesTest, RateTextPreviews) {
  for (const char* lang : {"ar", "hi", "th", "zh"}) {
    SCOPED_TRACE(lang);
    game::LocTable t = build(lang);
    const std::string q(game::loc_text(lang, "like_game")), a(game::loc_text(lang, "rate_it"));
    for (const std::string& text : {game::rate_text_one_line(q, a), game::rate_text_two_lines(q, a)})
      for (const auto& line : eng::text::layout(text, 32).lines)
        for (const auto& glyph : line.glyphs) EXPECT_NE(glyph.glyph, 0u) << "missing glyph in " << text;
    game::render_text_sprites(t);
    const eng::SpriteId one = g().spr_text[game::kRateTextSlot];
    // Measured before the rerender, which deletes this sprite; afterwards only the box is used,
    // not the id.
    const std::array<int, 4> b1 = ink_box(one);
    game::rerender_text_sprites(t);
    const eng::SpriteId two = g().spr_text[game::kRateTextSlot];
    const std::array<int, 4> b2 = ink_box(two);
    for (const auto& [s, b] : {std::pair{one, b1}, std::pair{two, b2}}) {
      (void)s;
      // Has to come before the size checks, which an empty box would pass: -1 - -1 + 1 is 1, well
      // under both limits.
      ASSERT_GE(b[0], 0) << "no ink";
      EXPECT_LE(b[2] - b[0] + 1, 1000);
      EXPECT_LE(b[3] - b[1] + 1, 120);
    }
    // Compares the ink rather than the sprite, so margins play no part in telling one line from
    // two.
    EXPECT_GT(b2[3] - b2[1], (b1[3] - b1[1]) * 3 / 2) << "the second rendering has one line";
    EXPECT_LT(b2[2] - b2[0], b1[2] - b1[0]) << "two lines are narrower than one";
  }
}

}  // namespace
