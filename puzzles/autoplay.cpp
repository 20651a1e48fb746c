#include "puzzles/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core.h"
#include "puzzles/assembly.h"
#include "shell/autoplay/autoplay.h"
#include "shell/drag/obj_help_drag.h"

namespace game {

void puzzle_player::act(autoplay::Hand& hand) {
  if (autoplay::voice_line_playing() || eng::instance_exists<obj_help_drag>()) return;
  const auto pieces = puzzle_piece::of(variant_);
  for (const puzzle_piece* p : pieces)
    if (p->md || p->gliding()) return;  // let the bar settle
  // The piece highest in the bar among the three cells in view.
  const puzzle_piece* piece = nullptr;
  for (const puzzle_piece* p : pieces)
    if (!p->busy && p->mt_enable && p->pos <= 2 && (!piece || p->pos < piece->pos)) piece = p;
  if (!piece) return;
  const puzzle_slot* slot = nullptr;
  double best = 0;
  for (const puzzle_slot* s : puzzle_slot::of(variant_)) {
    if (s->ind != piece->ind) continue;
    const double d = std::hypot(s->x - piece->x, s->y - piece->y);
    if (!slot || d < best) slot = s, best = d;
  }
  if (!slot) return;
  // About 25 room units a frame, as a child's unhurried drag.
  const int frames = std::clamp(static_cast<int>(best / 25), 8, 40);
  hand.drag(piece->x, piece->y, slot->x, slot->y, frames);
  hand.think();
}

}  // namespace game
