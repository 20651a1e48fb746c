/*
 * Renders a fixed set of texts into sprites once, so that dialogs and buttons only have to draw
 * them. kSlots says which text goes into which slot and how; render_all turns each row into a
 * string through text_slot_text, renders it wrapped or fitted and keeps the id in g().spr_text.
 * The LocTable passed in must already hold the wanted language. The first rendering and the later
 * one share this path and differ only in how the rate text is joined.
 */
#include "shell/texts/text_sprites.h"

#include <array>

#include "engine/draw.h"
#include "shell/core/globals.h"

namespace game {

namespace {

// The kit's line-gap argument, passed as the game always passes it.
constexpr int kSep = 6;

constexpr TextSlot wrapped(int slot, std::string_view key, int size, int width) {
  return TextSlot{slot, key, {}, false, size, width, 0};
}
// The empty key is what makes text_slot_text take the literal.
constexpr TextSlot wrapped_literal(int slot, std::string_view text, int size, int width) {
  return TextSlot{slot, {}, text, false, size, width, 0};
}
constexpr TextSlot fitted(int slot, std::string_view key, int size, int width, int height) {
  return TextSlot{slot, key, {}, true, size, width, height};
}

// Slot 11 carries the key "like_game"; its text also takes "rate_it".
constexpr std::array kSlots = {
    fitted(3, "other_games", 22, 150, 100),                   // parental corner: other games
    fitted(6, "rate_us", 26, 200, 100),                       // rate buttons
    wrapped(7, "ok", 36, 250),                                // OK of "no_inet" and "exit"
    wrapped(8, "no_internet", 30, 400),                       // "no_inet" text
    wrapped(10, "leave_feedback", 26, 400),                   // rate dialog: feedback
    fitted(kRateTextSlot, "like_game", 32, 1000, 120),        // rate dialog text
    wrapped(14, "exit", 42, 500),                             // "exit" question
    wrapped_literal(17, "retry download", 26, 200),           // "start_lang" buttons,
    wrapped_literal(18, "start en language", 26, 200),        // English in every
    wrapped_literal(19, "select another language", 26, 200),  // language
    wrapped(20, "no_internet", 32, 800),                      // "start_lang" text
};
// Testing the last row is enough only while the rows stay in ascending slot order; a larger slot
// would index past the end of spr_text.
static_assert(kSlots.back().slot < kTextSlotCount);

void render_all(const LocTable& t, bool two_lines) {
  auto& spr = g().spr_text;
  // Frees the previous sprites before their ids are overwritten, otherwise each language change
  // would leak a set. Ids copied out of spr_text earlier are stale after this.
  for (eng::SpriteId s : spr) eng::gfx::sprite_delete(s);
  spr.assign(kTextSlotCount, eng::SpriteId{});
  for (const TextSlot& s : kSlots) {
    std::string text = text_slot_text(s, t, two_lines);
    spr[s.slot] =
        s.fitted ? kep_resize(s.size, text, kSep, s.width, s.height) : _text_to_sprite(text, s.size, kSep, s.width);
  }
  // Slots without a row in kSlots still hold the invalid id and are skipped.
  for (eng::SpriteId s : spr) {
    if (s) text_sprite_align(s, 1, 1);
  }
}

}  // namespace

eng::SpriteId _text_to_sprite(const std::string& text, int size, int /*sep*/, int width) {
  return eng::gfx::text_to_sprite(text, size, width);
}

eng::SpriteId kep_resize(int size, const std::string& text, int /*sep*/, int width, int height) {
  return eng::gfx::text_to_sprite_fit(text, size, width, height);
}

void text_sprite_align(eng::SpriteId s, int halign, int valign) {
  if (!eng::gfx::sprite_exists(s)) return;
  // The alignment counts in halves of the size: for a sprite 200 pixels wide, halign 1 gives 200 *
  // 1 / 2 = 100 and halign 2 gives 200.
  eng::gfx::sprite_set_origin(s, eng::gfx::sprite_width(s) * halign / 2.0, eng::gfx::sprite_height(s) * valign / 2.0);
}

std::span<const TextSlot> text_slots() { return kSlots; }

std::string rate_text_one_line(std::string_view like_game, std::string_view rate_it) {
  std::string s(like_game);
  // "A" with "B" gives "A B", and so does "A " with "B". An empty question adds no leading blank.
  if (!s.empty() && s.back() != ' ') s += ' ';
  s += rate_it;
  return s;
}

std::string rate_text_two_lines(std::string_view like_game, std::string_view rate_it) {
  std::string s(like_game);
  s += '\n';
  s += rate_it;
  return s;
}

std::string text_slot_text(const TextSlot& s, const LocTable& t, bool two_lines) {
  if (s.key.empty()) return std::string(s.literal);
  std::string text = kep_get_loc_text(t, s.key);
  // Only the rate slot joins two texts, so two_lines has no effect on the others.
  if (s.slot != kRateTextSlot) return text;
  std::string answer = kep_get_loc_text(t, "rate_it");
  return two_lines ? rate_text_two_lines(text, answer) : rate_text_one_line(text, answer);
}

void render_text_sprites(const LocTable& t) { render_all(t, false); }

void rerender_text_sprites(const LocTable& t) { render_all(t, true); }

}  // namespace game
