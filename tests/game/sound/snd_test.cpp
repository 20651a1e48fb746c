// Effects and music through snd: the switches and the sound session.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "tests/game/support/rooms.h"

namespace {

using game::g;

// Plays effects and music through game::snd and checks which sounds the engine started and which
// are still playing. The fixture's driver runs a game holding just rm_menu, and the tests share
// the sound and music switches in g() and the driver's list of started sounds. A request or stop
// is followed by drv.frames, so the checks see the state after the engine has stepped.
void install() { test_support::install_rooms({game::rm_menu}, game::rm_menu); }

class SndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    drv.frames(1);
  }
  // Constructed before SetUp runs, so a frame can already be stepped there; gtest builds a new
  // fixture, and so a new driver, per test.
  eng::testing::Driver drv{install};
};

struct SwitchCase {
  int sound, music;
  const char* name;
  bool plays;
};

TEST_F(SndTest, HonoursTheSwitches) {
  const SwitchCase cases[] = {
      {1, 1, "snd_click", true},  {1, 1, "dino_menu", true}, {1, 1, "dino_music", true},
      {1, 0, "snd_click", true},  {1, 0, "dino_menu", false}, {1, 0, "dino_dig", false},
      // The facts track is left to its caller's own music test.
      {1, 0, "dino_music", true}, {0, 1, "snd_click", false}, {0, 1, "dino_dig", false},
      {0, 0, "dino_music", false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " sound " + std::to_string(c.sound) + " music " + std::to_string(c.music));
    g().sound = c.sound;
    g().music = c.music;
    // The list keeps growing through the whole loop, so a case compares with the size before its
    // own request: one more entry if it plays, the same size if it is refused.
    size_t before = drv.sounds_started().size();
    game::SoundRef s = game::snd(c.name);
    drv.frames(1);
    EXPECT_EQ(s != 0, c.plays);
    EXPECT_EQ(drv.sounds_started().size(), before + (c.plays ? 1 : 0));
    if (c.plays) {
      EXPECT_EQ(drv.sounds_started().back(), c.name);
    }
    // Ends the sound here so that it can't run on into the next case.
    eng::audio::stop_all();
  }
}

TEST_F(SndTest, StopOfARefusedSoundDoesNothing) {
  game::SoundRef music = game::snd("dino_menu", 1, 1);
  // Switched off after the music began, so just the click is refused and stop receives the handle
  // 0.
  g().sound = 0;
  game::SoundRef refused = game::snd("snd_click");
  ASSERT_EQ(refused, 0u);
  eng::audio::stop(refused);
  drv.frames(1);
  EXPECT_TRUE(eng::audio::is_playing(music));
}

TEST_F(SndTest, TheSessionStopsItsSoundsAndOnlyThose) {
  game::SoundRef before = game::snd("dino_menu", 1, 1);
  game::ss_start();
  game::SoundRef music = game::snd("dino_dig", 1, 1);
  // The final 0 keeps this sound out of the open session, which is why ss_stop leaves it playing.
  game::SoundRef unjoined = game::snd("snd_wipe", 1, 10, 0);
  drv.frames(3);
  ASSERT_TRUE(eng::audio::is_playing(music));
  game::ss_stop();
  drv.frames(1);
  EXPECT_FALSE(eng::audio::is_playing(music));
  EXPECT_TRUE(eng::audio::is_playing(unjoined));
  EXPECT_TRUE(eng::audio::is_playing(before));  // started before the session opened

  // The session stays open and empty: the next room's music joins it afresh.
  game::SoundRef again = game::snd("dino_dig", 1, 1);
  game::ss_stop();
  drv.frames(1);
  EXPECT_FALSE(eng::audio::is_playing(again));
}

TEST_F(SndTest, StopWithoutAnySessionDoesNothing) {
  game::SoundRef music = game::snd("dino_menu", 1, 1);
  game::ss_stop();
  drv.frames(1);
  EXPECT_TRUE(eng::audio::is_playing(music));
}

}  // namespace
