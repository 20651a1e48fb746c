// Puzzle packs: the picture sets of the four assembly puzzles and where
// their slots lie, the stage lookups of the puzzle rooms and the probe that
// finds a scene's contour anchor.
//
// A pack has one row per piece image: [ind, dx, dy, depth]. `ind` is the
// match key (a piece fits every slot of equal key), (dx, dy) the slot's
// offset from the contour anchor, and the slot is drawn at depth - 45, its
// settled piece at depth - 35.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"
#include "shell/stages/stages.h"

namespace game {

struct PackRow {
  int ind = 0;
  int dx = 0, dy = 0;
  int depth = 0;
  bool operator==(const PackRow&) const = default;
};

// Piece count of a pack; 0 for an unknown name.
int get_parts_num(const std::string& pack);
// The rows of a pack in stored order (the vehicle packs store the last
// image first); empty for an unknown name.
std::vector<PackRow> get_puzzle_pack(const std::string& pack);
// The row that belongs to image k of the pack (nullopt when out of range).
std::optional<PackRow> pack_row_of_image(const std::string& pack, int k);

// Picture files of a pack: "<folder>/<pack>/<file>".
std::string pack_folder(const std::string& pack);  // "transport", "skeletons", "maps" ("" when unknown)
std::string contour_path(const std::string& pack);
std::string slot_path(const std::string& pack, int image);
std::string piece_path(const std::string& pack, int image);

// The map pack of the current stage: "map_na_1" at stage 0, "map_na_2" at
// stage 5, "" otherwise.
std::string get_name_map();
// get_dino_puzzle_pos (where the skeleton and egg scenes stand) belongs to
// the stage catalogue: shell/stages/stages.h.

// Draws `sprite` (a skeleton: its "action" at frame 1) with its origin at
// (512, 288) and then the cached contour "spr_contour" centred there into a
// transparent 1024 x 575 canvas, and returns [left, top, 1024, 575] of the
// box of the pixels more opaque than 60 of 255. With nothing drawn the box
// is taken as the contour's own box at that point.
std::array<double, 4> get_anim_tran_pos(eng::SpriteId sprite);

}  // namespace game
