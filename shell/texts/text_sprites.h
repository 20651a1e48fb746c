// The shell's text sprites: every localized or fixed text that a dialog or
// button shows is rendered once into a sprite of g().spr_text (white glyphs
// on a transparent ground, origin at the centre) and drawn from there,
// blended with a colour.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"
#include "shell/texts/loc_table.h"

namespace game {

// The text sprites, owned by the text module (part of g()).
struct TextState {
  std::vector<eng::SpriteId> spr_text;
};

// ---- kit renderers ------------------------------------------------------------

// A new sprite of `text` at font size `size`, wrapped at `width` pixels.
// `sep` is the kit's line-gap argument (always 6 in the game); the engine
// keeps its own line spacing, so it has no effect.
eng::SpriteId _text_to_sprite(const std::string& text, int size, int sep, int width);
// A new sprite of `text` at font size `size`, made smaller where needed so
// that it fits the box `width` x `height`. `sep` as above.
eng::SpriteId kep_resize(int size, const std::string& text, int sep, int width, int height);
// Moves the sprite's origin: 0 left/top, 1 centre, 2 right/bottom.
void text_sprite_align(eng::SpriteId s, int halign, int valign);

// ---- the slots ----------------------------------------------------------------------

// spr_text has this many entries; the slots not listed in text_slots() stay
// empty (an invalid id).
inline constexpr int kTextSlotCount = 21;
// Slot of the rate dialog's text: "like_game" and "rate_it" together.
inline constexpr int kRateTextSlot = 11;

struct TextSlot {
  int slot = 0;
  std::string_view key;      // localized text of this key, or
  std::string_view literal;  // this fixed text in every language (key empty)
  bool fitted = false;       // kep_resize into (width, height), else wrapped at width
  int size = 0;
  int width = 0;
  int height = 0;  // fitted only
};

// Every slot that is rendered, in slot order.
std::span<const TextSlot> text_slots();

// The rate dialog's question and answer on one line: joined by one blank,
// unless the question already ends in one (the English one does).
std::string rate_text_one_line(std::string_view like_game, std::string_view rate_it);
// The same on two lines.
std::string rate_text_two_lines(std::string_view like_game, std::string_view rate_it);

// The text a slot shows for the table's current values; `two_lines` only
// matters for the rate slot.
std::string text_slot_text(const TextSlot& s, const LocTable& t, bool two_lines);

// ---- rendering (the game controller calls these) -------------------------------

// At the controller's creation, after kep_scr_loc_text: renders every slot
// into g().spr_text (the rate text on one line) and centres every origin.
void render_text_sprites(const LocTable& t);
// After kep_scr_change_loc on leaving the language menu: deletes every
// sprite spr_text holds, then renders every slot again, the rate text now
// on two lines, and centres every origin.
void rerender_text_sprites(const LocTable& t);

}  // namespace game
