// The four assembly puzzles work the same way; what differs between them is
// told by this table and the few per-variant choices below.
#pragma once

#include <string>

namespace game {

enum class Variant { vehicle, skeleton, egg, map };

struct VariantTraits {
  Variant variant;
  int room;
  const char* tutor_flag;       // settings key of the tutorial flag
  bool image2_first;            // a tutorial puts image 2 in cell 0
  const char* pickup_sound;
  const char* snap_sound;
  const char* return_sound;
  bool touch_at_creation;       // pieces take touches from their creation
  bool request_ends_while_held; // a hint request does nothing while a piece is held
  bool completion_show;         // the bar shrinks and a praise line plays
  const char* success_event;    // sent at completion
  const char* exit_event;       // sent when the scene leaves the room
  int next_room;
  int transition;               // room_goto_ext mode
  int ending_frames;            // wait of the scene's ending (not the vehicle's)
  bool lab_props;               // monitor, keyboard (and stand, egg) drawn
};

const VariantTraits& traits(Variant v);

// The pack of the current stage for the variant.
std::string variant_pack(Variant v);
// The intro line, one of two at random.
std::string intro_line(Variant v, const std::string& pack);
// The hint line for the tutorial flag read at the room's start and `active`.
std::string hint_line(Variant v, const std::string& pack, int tutor_flag, int active);

}  // namespace game
