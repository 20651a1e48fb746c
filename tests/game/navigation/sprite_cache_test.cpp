// The per-room sprite cache: loadSprite and FreeRes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "extensions/toast.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"

namespace {

using eng::testing::Driver;

// The rooms get only an id and a name, so no placed object loads sprites and the cache holds just
// what a test asks for.
constexpr int kFirst = 100, kSecond = 101;

void two_rooms() {
  game::reset_globals();
  for (int id : {kFirst, kSecond}) {
    eng::RoomDef r;
    r.id = id;
    r.name = "rm_" + std::to_string(id);
    eng::room_define(r);
  }
  eng::set_first_room(kFirst);
}

// Runs until the room change and its transition are over.
void go(Driver& d, int room) {
  // The crossfade takes eleven frames, one in which the change is asked for and ten of mixing, so
  // twelve leave one to spare. Freed sprites can be checked only after this returns.
  game::room_goto_ext(room, game::kSwapFade, true);
  d.frames(12);
  ASSERT_EQ(d.room(), room);
}

// Counts whole log lines equal to the message for this path, so failures of other paths don't add
// to the result.
int error_lines(const std::string& path) {
  const auto& log = eng::platform::recent_log();
  return static_cast<int>(std::count(log.begin(), log.end(), "sprite load error: " + path));
}

TEST(SpriteCache, OneFilePerNamePerRoomWithItsOriginCentred) {
  Driver d(two_rooms);
  d.frames(1);
  const eng::SpriteId logo = game::loadSprite("UI/logo.png", "spr_t");
  ASSERT_TRUE(eng::gfx::sprite_exists(logo));
  EXPECT_NE(logo, eng::gfx::sprite_placeholder());
  EXPECT_EQ(eng::gfx::sprite_width(logo), 480);
  // The origin is half the size: 480 / 2 = 240 across, and 120 down for a height of 240.
  EXPECT_DOUBLE_EQ(eng::gfx::sprite_xorigin(logo), 240);
  EXPECT_DOUBLE_EQ(eng::gfx::sprite_yorigin(logo), 120);

  // Another path under the same name still gives the first picture.
  EXPECT_EQ(game::loadSprite("builtin/spr_hand.png", "spr_t"), logo);
  EXPECT_EQ(game::cached_sprite("spr_t"), logo);

  // Skeletons go through the same cache.
  const eng::SpriteId skel = game::loadSprite("UI/logo.json", "spr_anim");
  EXPECT_TRUE(eng::gfx::sprite_is_skeletal(skel));
  // Dividing by 2.0 keeps the half pixel when the width is odd.
  EXPECT_DOUBLE_EQ(eng::gfx::sprite_xorigin(skel), eng::gfx::sprite_width(skel) / 2.0);
  EXPECT_EQ(game::loadSprite("UI/logo.json", "spr_anim"), skel);
}

TEST(SpriteCache, ARoomChangeFreesEverythingAndTheNextRoomLoadsAfresh) {
  Driver d(two_rooms);
  d.frames(1);
  const eng::SpriteId logo = game::loadSprite("UI/logo.png", "spr_t");
  const eng::SpriteId skel = game::loadSprite("UI/logo.json", "spr_anim");
  go(d, kSecond);
  EXPECT_FALSE(eng::gfx::sprite_exists(logo));
  EXPECT_FALSE(eng::gfx::sprite_exists(skel));
  EXPECT_FALSE(game::cached_sprite("spr_t"));
  // Deleting the sprites is not enough: both lists must be emptied too, or entries of the old room
  // would outlive it.
  EXPECT_TRUE(game::g().load_res.empty());
  EXPECT_TRUE(game::g().load_res_name.empty());

  // The same name now serves this room's file.
  const eng::SpriteId hand = game::loadSprite("builtin/spr_hand.png", "spr_t");
  EXPECT_NE(hand, logo);
  // The logo is 480 wide, so a width of 120 shows that the name no longer leads to the old
  // picture.
  EXPECT_EQ(eng::gfx::sprite_width(hand), 120);
}

TEST(SpriteCache, ASpriteDeletedByItsUserIsLoadedAgainAndFreedOnce) {
  Driver d(two_rooms);
  d.frames(1);
  const eng::SpriteId first = game::loadSprite("UI/logo.png", "spr_t");
  // This deletes the sprite behind the cache's back. The name is still noted, so loadSprite has to
  // check that the sprite exists before handing it out again.
  eng::gfx::sprite_delete(first);
  const eng::SpriteId again = game::loadSprite("UI/logo.png", "spr_t");
  EXPECT_NE(again, first);
  EXPECT_TRUE(eng::gfx::sprite_exists(again));
  go(d, kSecond);  // the gone one is skipped
  EXPECT_FALSE(eng::gfx::sprite_exists(again));
}

TEST(SpriteCache, AMissingFileGivesThePlaceholderAndTheMessageEveryTime) {
  Driver d(two_rooms);
  d.frames(1);
  eng::platform::clear_recent_log();
  const std::string path = "background/no_such_picture.png";
  // The attempt number is also the expected count of log lines: 1, then 2. A remembered failure
  // would stay at 1.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(game::loadSprite(path, "spr_bg"), eng::gfx::sprite_placeholder());
    EXPECT_EQ(error_lines(path), attempt);
    EXPECT_EQ(ext::toast_text(), "sprite load error: " + path);
    // The placeholder is not kept under the name, which is why the next call tries the file again.
    EXPECT_FALSE(game::cached_sprite("spr_bg"));
  }
  EXPECT_EQ(game::loadSprite("garage/no_such_vehicle.json", "spr_ts"), eng::gfx::sprite_placeholder());
  EXPECT_EQ(error_lines("garage/no_such_vehicle.json"), 1);

  // The game goes on; the placeholder survives every room change.
  go(d, kSecond);
  EXPECT_TRUE(eng::gfx::sprite_exists(eng::gfx::sprite_placeholder()));
  EXPECT_EQ(game::loadSprite(path, "spr_bg"), eng::gfx::sprite_placeholder());
  // Two failures from the loop and one in the new room make three, as the log is not cleared in
  // between.
  EXPECT_EQ(error_lines(path), 3);
}

}  // namespace
