// The pack table, the stage lookups and the pictures of every pack.
#include <gtest/gtest.h>

#include <set>

#include "engine/draw.h"
#include "engine/testing.h"
#include "puzzles/packs.h"
#include "shell/core/globals.h"
#include "app/rooms.h"
#include "shell/navigation/navigation.h"

namespace {

using game::g;
using game::PackRow;

// Ties three views of the pack table together: the piece count, the stored rows and the row looked
// up by image.
TEST(PuzzlePacks, PieceCountsAndRows) {
  const std::pair<const char*, int> counts[] = {
      {"g1_yellow_truck", 5}, {"g2_red_jeep", 5}, {"g3_crane", 5}, {"g4_mini_jeep", 5},
      {"g5_long_jeep", 6},    {"g6_pickup", 5},   {"trex", 6},     {"tric", 2},
      {"egg_tric", 3},        {"map_na_1", 6},    {"map_na_2", 5}};
  // Adding up the expected counts also guards the list above: 53 is the total the picture test
  // builds on.
  int rows = 0;
  for (auto [pack, n] : counts) {
    SCOPED_TRACE(pack);
    EXPECT_EQ(game::get_parts_num(pack), n);
    EXPECT_EQ(static_cast<int>(game::get_puzzle_pack(pack).size()), n);
    rows += n;
  }
  EXPECT_EQ(rows, 53);
  // Near misses count as unknown too. A name must match in full and in case, and a miss gives zero
  // pieces and no rows.
  for (const char* unknown : {"", "g7_bus", "map_na_3", "G1_YELLOW_TRUCK"}) {
    EXPECT_EQ(game::get_parts_num(unknown), 0);
    EXPECT_TRUE(game::get_puzzle_pack(unknown).empty());
  }

  // Stored rows, and the image each belongs to: vehicles last image first.
  struct RowCase {
    const char* pack;
    // Position in the stored order. With n vehicle pieces the image is n - 1 - stored, so row 3 of
    // the six-piece g5_long_jeep belongs to image 2. In the other packs both numbers are equal.
    int stored;
    int image;
    PackRow row;
  };
  const RowCase cases[] = {
      {"g1_yellow_truck", 0, 4, {4, -205, 100, -51}},
      {"g1_yellow_truck", 4, 0, {1, -180, -75, -50}},
      {"g3_crane", 0, 4, {5, 25, -62, -60}},
      {"g5_long_jeep", 3, 2, {3, -213, 10, -50}},
      {"g6_pickup", 2, 2, {3, 80, -35, -50}},
      {"trex", 5, 5, {5, 215, -148, -50}},
      {"tric", 1, 1, {2, 71, -49, -55}},
      {"egg_tric", 0, 0, {3, -17, 54, -50}},
      {"map_na_1", 1, 1, {1, -48, -151, -50}},
      {"map_na_2", 4, 4, {4, 67, 51, -50}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::string(c.pack) + " row " + std::to_string(c.stored));
    EXPECT_EQ(game::get_puzzle_pack(c.pack).at(static_cast<size_t>(c.stored)), c.row);
    EXPECT_EQ(game::pack_row_of_image(c.pack, c.image), c.row);
  }
  // The pack has images 0 and 1, so 2 is the first index past its end and yields an empty result.
  EXPECT_FALSE(game::pack_row_of_image("tric", 2));

  // Only the wheels share a key.
  for (auto [pack, n] : counts) {
    std::multiset<int> keys;
    for (const PackRow& r : game::get_puzzle_pack(pack)) keys.insert(r.ind);
    // Rows minus distinct keys. Five rows with one key used twice leave four distinct keys, so the
    // result is 1.
    const int shared = static_cast<int>(keys.size() - std::set<int>(keys.begin(), keys.end()).size());
    const bool wheels = std::string(pack).starts_with("g") && std::string(pack) != "g3_crane";
    EXPECT_EQ(shared, wheels ? 1 : 0) << pack;
  }
}

TEST(PuzzlePacks, StageLookups) {
  game::reset_globals();
  struct Case {
    int stage;
    const char* map;
    double x, y;
  };
  // Stages 4 and 9 have a puzzle position of their own, and the others listed share (400, 300). An
  // empty map name does not mean a missing position.
  const Case cases[] = {{0, "map_na_1", 400, 300}, {4, "", 469, 296}, {5, "map_na_2", 400, 300},
                        {9, "", 495, 266},         {1, "", 400, 300}};
  for (const Case& c : cases) {
    g().cur_stage = c.stage;
    EXPECT_EQ(game::get_name_map(), c.map);
    auto p = game::get_dino_puzzle_pos();
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0], c.x);
    EXPECT_EQ((*p)[1], c.y);
  }
  g().cur_chapter = 1;
  // Stage 1 is still set from the last case and had a position there, so the chapter alone empties
  // the result.
  EXPECT_FALSE(game::get_dino_puzzle_pos());
  EXPECT_EQ(game::get_name_map(), "");
  // The globals outlive the test, so chapter 1 must not leak into the next one.
  game::reset_globals();
}

TEST(PuzzlePacks, EveryPictureOfEveryPackLoads) {
  game::reset_globals();
  eng::testing::Driver drv(game::install, {"--system-lang", "en"});
  drv.frames(1);
  EXPECT_EQ(game::slot_path("g3_crane", 2), "transport/g3_crane/spr_pc_g3_crane_2_0.png");
  // A failed load can still hand back an existing sprite, so each result is also compared with
  // this one.
  const eng::SpriteId placeholder = eng::gfx::sprite_placeholder();
  int loaded = 0;
  for (const char* pack : {"g1_yellow_truck", "g2_red_jeep", "g3_crane", "g4_mini_jeep", "g5_long_jeep", "g6_pickup",
                           "trex", "tric", "egg_tric", "map_na_1", "map_na_2"}) {
    std::vector<std::string> files = {game::contour_path(pack)};
    for (int i = 0; i < game::get_parts_num(pack); ++i) {
      files.push_back(game::slot_path(pack, i));
      files.push_back(game::piece_path(pack, i));
    }
    for (const std::string& f : files) {
      // A fresh cache name for each file keeps an earlier load from answering for a later one.
      const eng::SpriteId s = game::loadSprite(f, "probe_" + std::to_string(loaded++));
      EXPECT_TRUE(eng::gfx::sprite_exists(s)) << f;
      EXPECT_FALSE(s == placeholder) << f;
    }
  }
  // One contour for each of the 11 packs plus a slot and a piece picture for each of the 53
  // pieces, 117 in all.
  EXPECT_EQ(loaded, 11 + 2 * 53);
  for (const char* f : {"game_puzzle/spr_mask_puzzle.png", "game_puzzle/puzzle_lift.png", "game_revive/monitor.png",
                        "game_revive/keyboard.png", "game_revive/tric/stand.png", "game_revive/tric/egg.png"}) {
    // The path doubles as the cache name, which is how the mask is found again below.
    EXPECT_FALSE(game::loadSprite(f, f) == placeholder) << f;
  }
  const eng::SpriteId mask = game::cached_sprite("game_puzzle/spr_mask_puzzle.png");
  EXPECT_EQ(eng::gfx::sprite_width(mask), 162);
  EXPECT_EQ(eng::gfx::sprite_height(mask), 132);
}

}  // namespace
