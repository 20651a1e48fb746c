// The chapter, its stored progress, the step to the next stage and the stage
// catalogue (vehicle and dinosaur of each stage).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/types.h"

namespace game {

// The stage state, owned by the stage progression (part of g()).
struct StageState {
  int cur_chapter = 0;  // always 0, "na"
  int cur_stage = 0;    // 0 to 10
};

// "na" for chapter 0; "" for any other chapter.
std::string get_name_chapter(int chapter);
// 11 for chapter 0; 0 for any other chapter.
int get_stages_cnt(int chapter);
// The highest stage unlocked: settings key "na" for chapter 0; 0 for any
// other chapter.
int get_progress(int chapter);
// Raises the progress to `lvl` and saves "setting.json" at once; does
// nothing when `lvl` is not above the stored progress.
void set_progress(int chapter, int lvl);
// Raises the progress to `lvl` and opens that stage's first room (the
// menu past the last stage) with the crossfade.
void set_next_lvl(int lvl);

// The vehicle of cur_stage ("" for a stage without one).
std::string get_name_ts();
// The digits of a vehicle name ("g3_crane" -> "3"): they pick the
// vehicle's voice lines and its engine sound.
std::string name_digits(const std::string& name);
// The dinosaur of cur_stage: "trex" for 0..4, "tric" for 5..9, "" otherwise.
std::string get_name_dino();
// Where the assembled skeleton and egg stand, in the puzzle scenes and in
// the laboratory: stage 4 (469, 296), stage 9 (495, 266), any other stage of
// chapter 0 (400, 300); nullopt for another chapter.
std::optional<std::array<double, 2>> get_dino_puzzle_pos();
// The vehicle's skeletal animation "garage/<name>.json", cached for the room
// as "spr_garage_ts".
eng::SpriteId get_garage_anim(const std::string& name);

}  // namespace game
