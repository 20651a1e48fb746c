/*
 * Holds what sets the four puzzles apart: a constant table of traits, and functions that choose a
 * pack or a spoken line by variant. The scene code reads the table for its ending, exit event and
 * next room. The line functions return names built from a prefix and a choice made by one_of.
 */
#include "puzzles/variants.h"

#include <cctype>

#include "engine/platform.h"
#include "engine/types.h"
#include "puzzles/packs.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/stages/stages.h"

namespace game {

namespace {

// Rows must stand in the order of the Variant enum, because traits() uses the enum value as the
// index and does not compare the variant field. A new variant needs its row at the matching place.
constexpr VariantTraits kTraits[] = {
    {Variant::vehicle, rm_puzzle, "tutor_puzzle", true, "snd_puzzle_pickup", "snd_puzzle_snap", "snd_puzzle_return",
     true, false, true, "103_exit_success", "102_exit", rm_gas, kSwapSlide, 0, false},
    {Variant::skeleton, rm_dino_puzzle, "tutor_dino_puzzle", false, "snd_puzzle_pickup", "snd_puzzle_snap",
     "snd_puzzle_return", true, true, true, "103_exit_success", "102_exit", rm_dino_revive, kSwapFade, 3 * eng::kFps,
     true},
    {Variant::egg, rm_egg_puzzle, "tutor_puzzle", true, "snd_egg_pickup", "snd_egg_snap", "snd_egg_return", true, true,
     false, "6_egg_assembled", "egg_assembled", rm_dino_puzzle, kSwapFade, 1, true},
    {Variant::map, rm_map_puzzle, "tutor_map_puzzle", true, "snd_map_pickup", "snd_map_snap", "snd_map_return", false,
     true, true, "103_exit_success", "102_exit", rm_stones_break, kSwapSlide, 3 * eng::kFps, false},
};

std::string tutor_line() { return one_of("ph_light_tutor_puzzle_", 4); }
std::string continue_line() { return one_of("ph_continue_", 4); }

}  // namespace

const VariantTraits& traits(Variant v) { return kTraits[static_cast<int>(v)]; }

std::string variant_pack(Variant v) {
  switch (v) {
    case Variant::vehicle: return get_name_ts();
    case Variant::skeleton: return get_name_dino();
    // The egg packs are named after the dinosaur, so "tric" leads to "egg_tric".
    case Variant::egg: return "egg_" + get_name_dino();
    case Variant::map: return get_name_map();
  }
  return "";
}

std::string intro_line(Variant v, const std::string& pack) {
  switch (v) {
    case Variant::vehicle: return one_of("ph_lets_assemble" + name_digits(pack) + "_", 2);
    case Variant::skeleton:
    // Egg and skeleton share these lines: the name comes from the stage and not from `pack`, which
    // would carry the "egg_" prefix.
    case Variant::egg: return one_of("ph_lets_assemble_" + get_name_dino() + "_", 2);
    case Variant::map: return one_of("ph_lets_assemble_map_", 2);
  }
  return "";
}

// The tutorial flag outranks `active` for every variant. Without it, an active skeleton hint
// repeats the intro line, an active map hint uses a tutorial line, and an active vehicle or egg
// hint uses the auto lines.
std::string hint_line(Variant v, const std::string& pack, int tutor_flag, int active) {
  if (v == Variant::skeleton) {
    if (tutor_flag != 0) return tutor_line();
    return active ? intro_line(v, pack) : continue_line();
  }
  if (tutor_flag != 0) return "ph_light_tutor_puzzle_2";
  if (active) return v == Variant::map ? tutor_line() : one_of("ph_light_tutor_auto_puzzle_", 2);
  return eng::platform::irandom(1) == 0 ? tutor_line() : continue_line();
}

}  // namespace game
