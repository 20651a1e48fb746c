// Shared set-up of the puzzle tests: the real game, started headless up to
// its menu, then sent into a puzzle room at a chosen stage with a chosen
// tutorial flag, and driven by touches in room coordinates.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "puzzles/controllers.h"
#include "puzzles/assembly.h"
#include "puzzles/scenes.h"
#include "shell/core/globals.h"
#include "shell/drag/obj_help_drag.h"
#include "app/rooms.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/rooms.h"
#include "game/support/game_fixture.h"

namespace puzzle_test {

using game::g;

struct RoomOf {
  game::Variant variant;
  game::Room room;
  const char* flag;
};
inline constexpr RoomOf kRooms[] = {
    {game::Variant::vehicle, game::rm_puzzle, "tutor_puzzle"},
    {game::Variant::skeleton, game::rm_dino_puzzle, "tutor_dino_puzzle"},
    {game::Variant::egg, game::rm_egg_puzzle, "tutor_puzzle"},
    {game::Variant::map, game::rm_map_puzzle, "tutor_map_puzzle"},
};
inline const RoomOf& room_of(game::Variant v) { return kRooms[static_cast<int>(v)]; }

class PuzzleTest : public test_support::GameFixture {
 protected:
  // State-only: a small window.
  PuzzleTest() { extra_args = {"--window", "320x180"}; }

  // Into the variant's room at `stage` with its tutorial flag at `flag`,
  // as the menu sends the child there.
  void enter(game::Variant v, int stage, int flag) {
    variant = v;
    events_at_entry = drv->analytics().size();
    sounds_at_entry = drv->sounds_started().size();
    g().cur_stage = stage;
    g().setting[room_of(v).flag] = flag;
    eng::storage::map_save("setting.json", g().setting);
    game::room_goto_ext(room_of(v).room, game::kSwapSlide, true);
    ASSERT_TRUE(drv->until([&] { return drv->room() == room_of(v).room; }, 5));
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
  }

  game::puzzle_controller* controller() { return game::puzzle_controller::of(variant); }
  std::vector<game::puzzle_piece*> pieces() { return game::puzzle_piece::of(variant); }
  std::vector<game::puzzle_slot*> slots() { return game::puzzle_slot::of(variant); }
  game::puzzle_piece* in_cell(int c) {
    for (auto* p : pieces())
      if (!p->busy && p->pos == c) return p;
    return nullptr;
  }
  game::puzzle_slot* slot_for(const game::puzzle_piece* p) {
    for (auto* s : slots())
      if (s->ind == p->ind) return s;
    return nullptr;
  }

  // Presses on the piece, moves the finger to (tx, ty) in `steps` frames
  // (stopping early when `stop` holds) and lets go there.
  template <class Stop>
  void drag_piece(game::puzzle_piece* p, double tx, double ty, int steps, Stop stop) {
    const double x0 = p->x, y0 = p->y;
    down(x0, y0);
    drv->frames(1);
    double fx = x0, fy = y0;
    for (int i = 1; i <= steps && !stop(); ++i) {
      fx = x0 + (tx - x0) * i / steps;
      fy = y0 + (ty - y0) * i / steps;
      move(fx, fy);
      drv->frames(1);
    }
    up(fx, fy);
    drv->frames(1);
  }
  void drag_piece(game::puzzle_piece* p, double tx, double ty, int steps = 12) {
    drag_piece(p, tx, ty, steps, [] { return false; });
  }

  bool all_at_rest() {
    for (auto* p : pieces())
      if (p->gliding()) return false;
    return true;
  }

  // Drags the piece onto its slot and waits until the bar has closed up.
  void place(game::puzzle_piece* p) {
    game::puzzle_slot* s = slot_for(p);
    ASSERT_NE(s, nullptr);
    eng::Ref<game::puzzle_piece> ref(p);
    drag_piece(p, s->x, s->y);
    ASSERT_TRUE(ref.alive());
    EXPECT_EQ(p->busy, 1) << "piece " << p->ind << " did not snap";
    ASSERT_TRUE(drv->until([&] { return all_at_rest(); }, 120));
  }

  // Places every piece left, always taking the one on top of the bar.
  void finish_by_input() {
    for (int guard = 0; guard < 8; ++guard) {
      game::puzzle_piece* p = in_cell(0);
      if (!p) break;
      place(p);
      if (HasFatalFailure()) return;
    }
    for (auto* p : pieces()) EXPECT_EQ(p->busy, 1);
  }

  // Level events with this id since the room was entered.
  int count_events(const std::string& id) { return static_cast<int>(events_with(id).size()); }
  std::vector<nlohmann::json> events_with(const std::string& id) { return GameFixture::events_with(id, events_at_entry); }

  game::Variant variant = game::Variant::vehicle;
  size_t events_at_entry = 0;
  size_t sounds_at_entry = 0;
};

}  // namespace puzzle_test
