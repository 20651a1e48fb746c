// Pictures decoded ahead of the rooms that load them: once a scene has been
// played, the menu at rest on its stage, or the room before it, has the
// engine's worker decode its pictures, so the room change that enters it
// decodes none, and what the room gets is what a fresh load gives.
#include <gtest/gtest.h>

#include "engine/draw.h"
#include <array>
#include <filesystem>
#include <vector>

#include "game/support/game_fixture.h"
#include "game/support/temp_dir.h"
#include "shell/menu/obj_btn_game.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"

namespace {

using game::g;
namespace gfx = eng::gfx;

class PicturesAhead : public test_support::GameFixture {
 protected:
  PicturesAhead() { extra_args = {"--window", "320x180", "--data-dir", save_.dir().string()}; }

  // The game started again on the same save folder, up to its menu.
  void restart() {
    drv.reset();
    gfx::picture_cache_clear();
    SetUp();
  }
  void tap_centred_tile() {
    const auto [wx, wy] = drv->room_to_window(512, 222);
    drv->tap(wx, wy);
  }

  void go(game::Room room, int stage) {
    g().cur_stage = stage;
    game::room_goto_ext(room, room == game::rm_menu ? game::kSwapFade : game::kSwapSlide, true);
    ASSERT_TRUE(drv->until([&] { return drv->room() == room; }, 5));
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
    drv->frames(5);
  }
  // Frames until the worker is done; the next frame boundary hands its
  // decodes over.
  void worker_done() {
    ASSERT_TRUE(drv->until([] { return gfx::picture_prefetch_pending() == 0; }, 20000));
    drv->frames(1);
  }
  // The pictures the room loaded through the sprite cache: each a fresh
  // sprite with its origin centred.
  void expect_fresh_sprites() {
    int pictures = 0;
    for (eng::SpriteId s : g().load_res) {
      if (!gfx::sprite_exists(s) || gfx::sprite_is_skeletal(s)) continue;
      ++pictures;
      EXPECT_EQ(gfx::sprite_xorigin(s), gfx::sprite_width(s) / 2.0);
      EXPECT_EQ(gfx::sprite_yorigin(s), gfx::sprite_height(s) / 2.0);
    }
    EXPECT_GT(pictures, 0);
  }

  test_support::TempDir save_{"pictures-ahead"};
};

TEST_F(PicturesAhead, TheCentredStageStartsWithItsPicturesDecoded) {
  go(game::rm_map_puzzle, 0);  // the first visit notes what the room loads
  const auto noted = gfx::recorded_pictures(game::picture_scene_name(game::rm_map_puzzle, 0));
  EXPECT_GT(noted.size(), 3u);
  gfx::picture_cache_clear();  // as on a new start: no decode kept
  const uint64_t ahead = gfx::picture_prefetch_decodes();
  go(game::rm_menu, 0);  // at rest on stage 0, the menu asks for them
  worker_done();
  const uint64_t decodes = gfx::picture_decodes();
  EXPECT_GE(gfx::picture_prefetch_decodes() - ahead, noted.size() / 2);

  tap_centred_tile();
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_map_puzzle; }, 10));
  EXPECT_EQ(gfx::picture_decodes(), decodes);  // uploads only
  expect_fresh_sprites();
}

TEST_F(PicturesAhead, ARoomHasTheNextRoomsPicturesDecodedWhileItPlays) {
  go(game::rm_map_puzzle, 0);
  go(game::rm_stones_break, 0);
  go(game::rm_menu, 0);
  gfx::picture_cache_clear();
  go(game::rm_map_puzzle, 0);  // decodes its own; the stones room's go to the worker
  worker_done();
  const uint64_t decodes = gfx::picture_decodes();
  g().cur_stage = 0;
  game::room_goto_ext(game::rm_stones_break, game::kSwapSlide, true);
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_stones_break; }, 5));
  EXPECT_EQ(gfx::picture_decodes(), decodes);
  expect_fresh_sprites();
}

TEST_F(PicturesAhead, TheMenuTilesComeBackAsFromAFreshLoad) {
  // Each menu creation shifts the tiles' origins from their pictures' own;
  // pictures decoded ahead must not carry any of it over.
  auto tiles = [] {
    std::vector<std::array<double, 4>> out;
    for (game::obj_btn_game* t : eng::instances<game::obj_btn_game>()) {
      const eng::SpriteId s = t->sprite_index;
      out.push_back({t->org_dx, t->org_dy, gfx::sprite_xorigin(s), gfx::sprite_yorigin(s)});
    }
    return out;
  };
  const auto fresh = tiles();
  ASSERT_FALSE(fresh.empty());
  go(game::rm_map_puzzle, 0);
  go(game::rm_menu, 0);
  gfx::picture_cache_clear();
  go(game::rm_map_puzzle, 0);  // the menu came after it: its pictures go to the worker
  worker_done();
  const uint64_t decodes = gfx::picture_decodes();
  go(game::rm_menu, 0);
  EXPECT_EQ(gfx::picture_decodes(), decodes);
  EXPECT_EQ(tiles(), fresh);
}

TEST_F(PicturesAhead, ANewStartHasTheNotesOfTheLastOne) {
  go(game::rm_map_puzzle, 0);
  go(game::rm_menu, 0);
  restart();  // nothing decoded is kept; the notes are in the save folder
  ASSERT_TRUE(std::filesystem::exists(save_.dir() / game::kPictureNotesFile));
  worker_done();
  const uint64_t decodes = gfx::picture_decodes();
  tap_centred_tile();
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_map_puzzle; }, 10));
  EXPECT_EQ(gfx::picture_decodes(), decodes);
  expect_fresh_sprites();
}

}  // namespace
