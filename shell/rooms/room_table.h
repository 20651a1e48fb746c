// The room table: one row per room, composed by the app from the rows each
// folder exports (the shell's own in shell/rooms/shell_rooms.cpp, each
// mini-game's in its folder's rooms.cpp). The rooms' music, analytics screen
// name, background, banner place and pause picture are look-ups over it.
//
// Adding a room is one row in its folder's table:
//
//   RoomSpec r;
//   r.id = rm_gas;                 // shell/rooms.h
//   r.name = "rm_gas";
//   r.placed = {place<obj_fuel_controll>()};   // the room's own objects
//   r.music = {"dino_dig"};
//   r.metric = {"fuel_station"};
//   r.background = BgPicture{"background/gaz_station.png", "spr_bg_gas"};
//   r.banner = BannerPlace::top_left;
//   r.pause = PauseRole::game_room;
//   r.pause_picture = {"spr_pause_gas"};
//
// define_rooms places the shell's standard objects ahead of the row's own:
// the touch dispatcher obj_mtPool in every room whose `touch` is set, then
// obj_bg in every room that has a background, then the pause button
// obj_PauseBtn in every game room.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/autoplay/player.h"

namespace game {

using Placer = std::function<void()>;

// Places one T at (x, y) when the room is entered fresh.
template <class T>
Placer place(double x = 0, double y = 0) {
  return [x, y] { eng::instance_create<T>(x, y); };
}

// The facts stages (4 and 9), at which the story scene shows the dinosaur's
// facts and several rooms change their music, name or pause picture.
inline bool is_facts_stage(int stage) { return stage == 4 || stage == 9; }

// A text that may differ at the facts stages.
struct ByStage {
  ByStage() = default;
  ByStage(const char* u) : usual(u) {}  // NOLINT: implicit, one text for every stage
  ByStage(std::string u, std::string f) : usual(std::move(u)), facts(std::move(f)) {}

  std::string usual;
  std::optional<std::string> facts;  // none: `usual` at every stage
  std::string at(int stage) const { return facts && is_facts_stage(stage) ? *facts : usual; }
  bool empty() const { return usual.empty() && (!facts || facts->empty()); }
};

// A room's background: picture file and sprite cache name, and for the fuel
// station the front layer drawn over it. With `numbered` the file is `path`
// followed by the menu background number (menu_bg_number) and ".png".
struct BgPicture {
  BgPicture(std::string p, std::string c, std::string fp = "", std::string fc = "", bool n = false)
      : path(std::move(p)), cache(std::move(c)), front_path(std::move(fp)), front_cache(std::move(fc)), numbered(n) {}

  std::string path;
  std::string cache;
  std::string front_path;  // "" for none
  std::string front_cache;
  bool numbered = false;
};

// Where the ad banner sits in a banner room.
enum class BannerPlace { none, top_left, bottom_right };

// What the pause does with the room.
enum class PauseRole {
  none,       // no pause button; never held
  game_room,  // a mini-game room: its pause button opens the pause, which holds the room
  pause_room, // the pause room itself: all audio waits, no track starts
};

struct RoomSpec {
  int id = eng::kNone;
  std::string name;
  Placer creation_code;        // after the placed objects' creation, before room start
  std::vector<Placer> placed;  // the room's own objects, after the shell's standard ones
  bool touch = true;           // holds the touch dispatcher (placed first)
  eng::Color fill = eng::kBlack;
  ByStage music;               // game_control's track; "" for none
  ByStage metric;              // analytics screen name; "" for the running room's own name
  std::optional<BgPicture> background;  // obj_bg is placed when set
  BannerPlace banner = BannerPlace::none;
  PauseRole pause = PauseRole::none;
  ByStage pause_picture;       // "menu/pause/<name>.png"; "" for none
  // How the playing bot plays the room (shell/autoplay/autoplay.h); none:
  // the bot stops when it gets here.
  autoplay::PlayerFactory player;
};

// Replaces the room table (what the look-ups read) with `rows`. Two rows
// with one id stop the program.
void set_room_table(std::vector<RoomSpec> rows);

// Which parts of the rows define_rooms gives the engine, and objects placed
// in every room after the row's own (tests).
struct RoomParts {
  bool creation_code = true;
  bool placed = true;  // the standard objects and the row's own
  std::vector<Placer> extra;
  std::optional<eng::Color> fill;  // instead of the rows' own
};

// Defines the rooms of `ids` (every row of the table when empty) in the
// engine; `first` is the room a run starts in.
void define_rooms(const std::vector<int>& ids, int first, const RoomParts& parts = {});

// The row of `id`, or nullptr when the table has none.
const RoomSpec* room_spec(int id);
const std::vector<RoomSpec>& room_table();

// The rooms each folder exports (composed by the app).
std::vector<RoomSpec> shell_rooms();

}  // namespace game
