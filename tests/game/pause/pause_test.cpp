// The pause menu over a real puzzle round: what the held room keeps (a glide
// half-way, a voice line, a hold), continue, replay and home, the back key
// and the snapshot.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/draw.h"
#include "shell/navigation/navigation.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/pause/obj_pause.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/sound/obj_fsnd.h"
#include "shell/stages/stages.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

using game::obj_pause;
using game::obj_PauseBtn;
using game::Variant;
using game::g;

class PauseTest : public puzzle_test::PuzzleTest {
 protected:
  // The puzzle set-up in a small window: the pause needs no detail.
  void SetUp() override {
    game::reset_globals();
    drv = std::make_unique<eng::testing::Driver>(
        game::install, std::vector<std::string>{"--system-lang", "en", "--seed", "5", "--window", "480x270"});
    ASSERT_TRUE(drv->ok());
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_menu; }, 600));
    drv->frames(30);
  }
  void tap_at(double rx, double ry) {
    auto [wx, wy] = drv->room_to_window(rx, ry);
    drv->tap(wx, wy);
  }
  template <class T>
  void tap_first() {
    T* t = eng::instance_first<T>();
    ASSERT_TRUE(t);
    tap_at(t->x, t->y);
  }
  bool reach(int room, int limit) {
    return drv->until([&] { return drv->room() == room && !eng::room_change_pending(); }, limit);
  }
  // Opens the pause with the back key; true once the pause room runs.
  bool open_by_back_key() {
    drv->back();
    drv->frames(1);
    return drv->room() == game::rm_pause;
  }
  game::obj_fsnd* voice() { return eng::instance_first<game::obj_fsnd>(); }
};

TEST_F(PauseTest, ContinueGivesBackAGlideAndAVoiceLineExactlyWhereTheyStopped) {
  enter(Variant::vehicle, 1, 1);
  drv->frames(20);
  game::obj_fsnd* line = voice();
  ASSERT_TRUE(line) << "the intro line plays";
  // A piece dropped away from its slot glides home.
  game::puzzle_piece* p = in_cell(0);
  ASSERT_TRUE(p);
  drag_piece(p, 512, 300, 8);
  drv->frames(2);
  ASSERT_TRUE(p->gliding());

  ASSERT_TRUE(open_by_back_key());
  const double px = p->x, py = p->y, pp = p->path_position();
  const game::SoundRef snd = line->sound;
  const double at = eng::audio::position(snd);
  ASSERT_GT(at, 0);
  EXPECT_EQ(count_events("100_pause_enter"), 1);
  EXPECT_TRUE(eng::instance_exists<game::obj_pBack>());
  obj_pause* pause = eng::instance_first<obj_pause>();
  ASSERT_TRUE(pause);
  EXPECT_TRUE(eng::gfx::sprite_exists(pause->spr_pic));  // the garage picture
  EXPECT_TRUE(eng::gfx::sprite_exists(pause->scr_sprite));

  drv->frames(90);
  // Nothing of the held room moved or sounded meanwhile.
  EXPECT_EQ(p->x, px);
  EXPECT_EQ(p->y, py);
  EXPECT_DOUBLE_EQ(eng::audio::position(snd), at);

  tap_first<game::obj_pBack>();
  ASSERT_TRUE(reach(game::rm_puzzle, 30));
  EXPECT_EQ(g().room_pre, game::rm_pause);
  EXPECT_EQ(p->x, px);
  EXPECT_EQ(p->y, py);
  EXPECT_EQ(p->path_position(), pp);
  EXPECT_TRUE(p->gliding());
  EXPECT_EQ(voice(), line);
  EXPECT_EQ(count_events("100_pause_continue"), 1);
  // Both go on from there.
  drv->frames(3);
  EXPECT_GT(eng::audio::position(snd), at);
  EXPECT_GT(p->path_position(), pp);
  drv->frames(2);
  EXPECT_FALSE(eng::instance_exists<obj_pause>());
}

TEST_F(PauseTest, NoHoldSurvivesThePause) {
  enter(Variant::vehicle, 1, 1);
  drv->frames(10);
  game::puzzle_piece* p = in_cell(0);
  ASSERT_TRUE(p);
  down(p->x, p->y);
  drv->frames(1);
  move(p->x + 40, p->y - 60);
  drv->frames(2);
  ASSERT_EQ(p->mt_devId_p, 0);
  ASSERT_TRUE(open_by_back_key());
  EXPECT_EQ(p->mt_devId_p, -1);
  // The finger lifts in the pause room, away from everything.
  up(20, 20);
  drv->frames(3);
  drv->back();  // continues, without an event
  ASSERT_TRUE(reach(game::rm_puzzle, 10));
  EXPECT_EQ(count_events("100_pause_continue"), 0);
  EXPECT_EQ(count_events("100_pause_exit"), 0);
  const double x0 = p->x, y0 = p->y;
  move(900, 500);
  drv->frames(30);
  EXPECT_EQ(p->mt_devId_p, -1);
  EXPECT_FALSE(std::abs(p->x - 900) < 50 && std::abs(p->y - 500) < 50) << x0 << "," << y0;
  // The pause button is at rest and clickable again.
  auto* btn = eng::instance_first<obj_PauseBtn>();
  ASSERT_TRUE(btn);
  EXPECT_EQ(btn->btn_pos, 0);
  EXPECT_EQ(btn->mt_enable, 1);
}

// The round ends and asks for the next room; the child's pause in that same
// frame must not hold the finished room and swallow the change.
TEST_F(PauseTest, NoPauseOpensWhileTheRoomIsBeingLeft) {
  enter(Variant::vehicle, 1, 1);
  drv->frames(10);
  game::room_goto_ext(game::rm_menu, 0, true);
  drv->back();
  drv->frames(1);
  EXPECT_FALSE(eng::instance_exists<obj_pause>());
  EXPECT_EQ(count_events("100_pause_enter"), 0);
  EXPECT_TRUE(reach(game::rm_menu, 60));
}

// While the slide still brings the room in, the frame holds the room only
// where it shows: the pause waits until the room is in.
TEST_F(PauseTest, NoPauseOpensUntilTheRoomsTransitionHasEnded) {
  enter(Variant::vehicle, 1, 1);
  game::room_goto_ext(game::rm_puzzle, game::kSwapSlide, true);
  ASSERT_TRUE(drv->until([&] { return !eng::room_change_pending(); }, 5));
  drv->frames(5);
  ASSERT_TRUE(eng::instance_exists<game::obj_swap_room>());
  drv->back();
  drv->frames(1);
  EXPECT_FALSE(eng::instance_exists<obj_pause>());
  ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
  EXPECT_TRUE(open_by_back_key());
}

TEST_F(PauseTest, ReplayStartsTheRoomAfreshAndDropsTheVoiceLine) {
  enter(Variant::vehicle, 1, 1);
  drv->frames(20);
  ASSERT_TRUE(controller());
  // By handle: a fresh controller may well sit where the old one was freed.
  const auto old_controller = controller()->id();
  ASSERT_TRUE(voice());
  tap_first<obj_PauseBtn>();
  ASSERT_TRUE(reach(game::rm_pause, 20));
  tap_first<game::obj_pRetry>();
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle && controller() && controller()->id() != old_controller; }, 40));
  EXPECT_EQ(count_events("100_pause_replay"), 1);
  EXPECT_TRUE(eng::instance_exists<game::obj_swap_room>());  // crossfade
  drv->frames(40);
  EXPECT_FALSE(eng::instance_exists<obj_pause>());
  EXPECT_FALSE(eng::room_is_persistent(game::rm_puzzle));
}

TEST_F(PauseTest, HomeGoesThroughTheWipeToTheMenuWithTheProgressKept) {
  enter(Variant::vehicle, 1, 1);
  drv->frames(10);
  const int progress = game::get_progress(0);
  tap_first<obj_PauseBtn>();
  ASSERT_TRUE(reach(game::rm_pause, 20));
  // A tap beside the panel continues, with its own event.
  tap_at(30, 540);
  ASSERT_TRUE(reach(game::rm_puzzle, 10));
  EXPECT_EQ(count_events("100_pause_exit"), 1);
  drv->frames(3);
  tap_first<obj_PauseBtn>();
  ASSERT_TRUE(reach(game::rm_pause, 20));
  tap_first<game::obj_pHome>();
  drv->frames(12);
  ASSERT_TRUE(eng::instance_exists<game::obj_win_end>());
  EXPECT_FALSE(eng::instance_exists<obj_PauseBtn>());
  drv->back();  // nothing while the wipe plays
  ASSERT_TRUE(reach(game::rm_menu, 400));
  EXPECT_EQ(count_events("100_pause_to_main_menu"), 1);
  EXPECT_EQ(game::get_progress(0), progress);
  drv->until([] { return !eng::instance_exists<game::obj_win_end>(); }, 200);
  EXPECT_FALSE(eng::instance_exists<obj_pause>());
  EXPECT_FALSE(eng::room_is_persistent(game::rm_puzzle));
}

TEST_F(PauseTest, TheSnapshotIsOfTheDrawnAreaOnAWideWindow) {
  drv.reset();
  game::reset_globals();
  drv = std::make_unique<eng::testing::Driver>(game::install,
                                               std::vector<std::string>{"--system-lang", "en", "--window", "900x250"});
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_menu; }, 600));
  enter(Variant::vehicle, 1, 1);
  ASSERT_TRUE(open_by_back_key());
  obj_pause* pause = eng::instance_first<obj_pause>();
  ASSERT_TRUE(pause);
  const eng::SurfaceId app = eng::gfx::application_surface();
  EXPECT_EQ(eng::gfx::sprite_width(pause->scr_sprite), eng::gfx::surface_width(app));
  EXPECT_EQ(eng::gfx::sprite_height(pause->scr_sprite), eng::gfx::surface_height(app));
  // Its proportions are those of the view it is stretched over.
  const double ratio = static_cast<double>(eng::gfx::sprite_width(pause->scr_sprite)) /
                       eng::gfx::sprite_height(pause->scr_sprite);
  EXPECT_NEAR(ratio, g().game_width / g().game_height, 0.02);
  EXPECT_LT(eng::gfx::sprite_width(pause->scr_sprite), 900);  // no letterbox bars in it
}

}  // namespace
