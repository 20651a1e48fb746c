// Room changes and the per-room sprite cache.
//
// Every room change goes through room_goto_ext: it records the rooms
// (room_pre, room_next_), empties the sprite cache and starts the transition
// object obj_swap_room. Pictures and skeletons are loaded through loadSprite,
// once per room and cache name; the next room change forgets them all.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "engine/types.h"

namespace game {

// The room-change and sprite-cache state, owned by navigation (part of g()).
struct NavigationState {
  int room_next_ = eng::kNone;  // room being entered by the last change
  int room_pre = eng::kNone;    // room left by the last change
  // One "global variable" per cache name, and what was loaded since the
  // last room change, in load order.
  std::map<std::string, eng::SpriteId> sprites;
  std::deque<eng::SpriteId> load_res;
  std::deque<std::string> load_res_name;
  // Pictures ahead of time: the scene whose pictures are being noted now,
  // and the menu's last request (prefetch_stage_start).
  std::string picture_scene;
  std::string picture_asked;
};

// Transition modes.
inline constexpr int kSwapFade = 0;   // crossfade, 10 frames
inline constexpr int kSwapSlide = 1;  // slide in from the right with a horizontal blur, 25 frames

// room_pre := the current room, room_next_ := room, FreeRes when `clear`,
// then the change to `room` is requested (it takes effect after this frame,
// so the caller's remaining statements still run in the old room) and a
// transition of `mode` starts from the screen as last drawn.
void room_goto_ext(int room, int mode, bool clear);

// For room end reactions: whether the room being left is kept for the pause
// (held with all its instances, to come back as it was) rather than left for
// good. Controllers keep their sound session and dialogs their texts then.
bool room_kept_for_pause();

// The sprite of cache name `name`: the one loaded earlier in this room when it
// still exists (the path is not compared), else the file at `path` (a PNG, or
// a skeleton ".json") with its origin centred. A file that cannot be loaded
// gives the fixed placeholder picture and the message
// "sprite load error: <path>" (debug log and toast), every time; nothing is
// cached for it.
// A picture of `frames` frames side by side takes that count.
eng::SpriteId loadSprite(const std::string& path, const std::string& name, int frames = 1);

// The sprite held by cache name `name` now, without loading (invalid when
// none, or when it is gone).
eng::SpriteId cached_sprite(const std::string& name);

// Pictures ahead of the rooms that load them. A scene is a room, and the
// stage being played for a mini-game room: "<room>" or "<room>@<stage>". The
// engine notes the pictures each scene loads (eng::gfx::picture_record_to);
// room changes note which scenes followed which ("after <scene>><stage>",
// the stage of the change), so the pictures a scene loaded before are
// decoded on the engine's worker before it comes again. The notes are kept
// in kPictureNotesFile in the save folder, so a new start has them too.
inline constexpr const char* kPictureNotesFile = "picture_notes.json";
std::string picture_scene_name(int room, int stage);
// For room_goto_ext: the scene being left is followed by the scene of `room`
// at the current stage, whose pictures are noted from now on; the pictures of
// the scenes that followed it before are queued for decoding.
void picture_scene_change(int room);
// The menu at rest with stage `stage` centred: the pictures of the room that
// stage started with before are queued (once per stage at rest).
void prefetch_stage_start(int stage);

// Deletes every sprite loaded since the last room change, in load order
// (skipping those already gone), and clears their cache names.
void FreeRes();

}  // namespace game
