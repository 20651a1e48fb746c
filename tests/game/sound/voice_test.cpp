// Voice lines through the real loop: file choice, callbacks, stalls, room
// changes and the pause room.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/platform.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/rooms.h"
#include "shell/sound/obj_fsnd.h"
#include "shell/sound/sound.h"
#include "tests/game/support/rooms.h"

namespace {

namespace fs = std::filesystem;
using game::g;

// Records the user events it receives, with the frame they came in.
struct Calls {
  std::vector<std::pair<uint64_t, int>> got;
};
Calls calls;

class obj_listener : public eng::Instance {
 public:
  void on_user(int n) override { calls.got.push_back({eng::frame_number(), n}); }
};

void install() {
  test_support::install_rooms({game::rm_menu, game::rm_pause, game::rm_puzzle}, game::rm_menu);
  eng::room_set_persistent(game::rm_puzzle, true);  // held while the pause runs
}

class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::reset_globals();
    calls = {};
    drv.frames(1);
    eng::platform::clear_recent_log();
  }

  // The downloaded-packs folder answers only for installed packs: the
  // folder of `rel` ("sound/<code>/...") gets its manifest.
  void mark_installed(const std::string& rel) {
    const std::string folder = rel.substr(0, rel.find('/', rel.find('/') + 1));
    std::ofstream(drv.data_dir() / "packs" / (folder + ".pack.json")) << "{}";
  }
  // A voice file in the downloaded-pack folder.
  void pack_line(const std::string& rel, int ms) {
    fs::path p = drv.data_dir() / "packs" / rel;
    fs::create_directories(p.parent_path());
    mark_installed(rel);
    bool wav = p.extension() == ".wav";
    ASSERT_TRUE(wav ? eng::audio::write_sine_wav(p, ms) : eng::audio::write_sine_ogg(p, ms));
  }
  void broken_line(const std::string& rel) {
    fs::path p = drv.data_dir() / "packs" / rel;
    fs::create_directories(p.parent_path());
    mark_installed(rel);
    std::ofstream(p) << "this is not a sound file";
  }

  obj_listener* listener(bool persistent) {
    auto* l = eng::instance_create<obj_listener>(0, 0);
    l->persistent = persistent;
    return l;
  }

  // The room change as the navigation does it: it records the room entered.
  void go(int room) {
    g().room_pre = eng::room_current();
    g().room_next_ = room;
    eng::room_goto(room);
    drv.frames(1);
  }
  // Frames run until a callback arrives (-1: none within `limit`).
  int frames_to_callback(int limit) {
    for (int i = 1; i <= limit; ++i) {
      drv.frames(1);
      if (!calls.got.empty()) return i;
    }
    return -1;
  }
  bool logged(const std::string& line) const {
    const auto& log = eng::platform::recent_log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  std::string last_started() const {
    auto s = drv.sounds_started();
    return s.empty() ? "" : s.back();
  }

  eng::testing::Driver drv{install};
};

struct FileCase {
  const char* lang;
  const char* pack_file;  // written into the pack folder, "" for none
  const char* line;
  const char* played;
};

TEST_F(VoiceTest, ChoosesTheLanguageFileOrFallsBackToEnglish) {
  const FileCase cases[] = {
      {"ru", "sound/ru/hello.ogg", "hello", "sound/ru/hello.ogg"},
      {"ru", "", "hello", "sound/en/hello.ogg"},
      {"XX", "", "hello", "sound/en/hello.ogg"},
      // Not a language folder: never looked into.
      {"RU", "sound/RU/hello.ogg", "hello", "sound/en/hello.ogg"},
      {"r", "", "hello", "sound/en/hello.ogg"},
      // A name with its own extension is used unchanged.
      {"de", "sound/de/hello.wav", "hello.wav", "sound/de/hello.wav"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.line);
    if (*c.pack_file) pack_line(c.pack_file, 300);
    g().current_mod = c.lang;
    game::snd_lfplay(c.line);
    drv.frames(1);
    EXPECT_EQ(last_started(), c.played);
    // The log names the file that plays, not the one that was looked for.
    EXPECT_TRUE(logged("file " + std::string(c.played)));
    eng::instance_destroy_all<game::obj_fsnd>();
    drv.frames(1);
    fs::remove_all(drv.data_dir() / "packs" / "sound");
  }
}

TEST_F(VoiceTest, MissingEverywhereCallsBackAtOnceAndLeavesNoPlayer) {
  g().current_mod = "ru";
  auto* l = listener(false);
  uint64_t now = eng::frame_number();
  game::snd_lfplay("no_such_line", l->id(), 14);
  ASSERT_EQ(calls.got.size(), 1u);
  EXPECT_EQ(calls.got[0], (std::pair<uint64_t, int>{now, 14}));
  EXPECT_EQ(eng::instance_count<game::obj_fsnd>(), 0);
  drv.frames(2);
  EXPECT_EQ(calls.got.size(), 1u);
  EXPECT_TRUE(drv.sounds_started().empty());
}

TEST_F(VoiceTest, CallsBackOnceAtTheNaturalEndWithSoundOnOrOff) {
  // 500 ms at 48 kHz: the mixer plays it out over 30 frames.
  pack_line("sound/ru/short.ogg", 500);
  g().current_mod = "ru";
  for (int sound : {1, 0}) {
    SCOPED_TRACE(sound);
    calls = {};
    g().sound = sound;
    auto* l = listener(true);
    game::snd_lfplay("short", l->id(), 15);
    double peak = 0;
    for (int i = 0; i < 20; ++i) {
      drv.frames(1);
      peak = std::max(peak, eng::audio::peak_last_frame());
    }
    EXPECT_TRUE(calls.got.empty());
    if (sound) {
      EXPECT_GT(peak, 0.1);
    } else {
      EXPECT_EQ(peak, 0.0);
    }
    int n = frames_to_callback(40);
    EXPECT_GE(n, 10);  // 30 frames in all
    EXPECT_LE(n, 12);
    ASSERT_EQ(calls.got.size(), 1u);
    EXPECT_EQ(calls.got[0].second, 15);
    drv.frames(60);
    EXPECT_EQ(calls.got.size(), 1u);
    EXPECT_EQ(eng::instance_count<game::obj_fsnd>(), 0);
    EXPECT_EQ(eng::audio::open_streams(), 0);
    EXPECT_FALSE(logged("KIlll true"));
  }
}

TEST_F(VoiceTest, ARoomChangeStopsTheLineWithoutCallback) {
  auto* l = listener(true);
  game::snd_lfplay("hello", l->id(), 14);
  drv.frames(5);
  ASSERT_EQ(eng::audio::open_streams(), 1);
  go(game::rm_puzzle);
  EXPECT_EQ(eng::instance_count<game::obj_fsnd>(), 0);
  EXPECT_EQ(eng::audio::open_streams(), 0);
  drv.frames(300);
  EXPECT_TRUE(calls.got.empty());
}

TEST_F(VoiceTest, AStreamThatNeverStartsGivesUp) {
  broken_line("sound/ru/broken.ogg");
  g().current_mod = "ru";
  auto* l = listener(true);
  game::snd_lfplay("broken", l->id(), 14);
  EXPECT_EQ(frames_to_callback(30), 10);
  EXPECT_TRUE(logged("KIlll true"));
  EXPECT_EQ(eng::instance_count<game::obj_fsnd>(), 0);
}

// How a line meets the pause's opening.
enum class Caught {
  kPlaying,          // well under way
  kBroken,           // a stream that never starts
  kBeforeItsSample,  // started in the same frame, before all audio was paused
  kAfterThePause,    // started after all audio was paused (a hint alarm later in the frame)
};
struct PauseCase {
  const char* name;
  Caught caught;
};

// While the pause is open the line waits with its room: it neither plays
// on nor gives up, so its callback reaches the room once play continues
// instead of being lost while the room is held.
TEST_F(VoiceTest, ALineWaitsThroughThePauseAndCallsBackItsRoomAfterContinue) {
  broken_line("sound/ru/broken.ogg");
  g().current_mod = "ru";
  const PauseCase cases[] = {{"playing", Caught::kPlaying},
                             {"broken", Caught::kBroken},
                             {"before its first sample", Caught::kBeforeItsSample},
                             {"after the pause", Caught::kAfterThePause}};
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (eng::room_current() != game::rm_puzzle) go(game::rm_puzzle);
    calls = {};
    eng::platform::clear_recent_log();
    auto* l = listener(false);
    const std::string line = c.caught == Caught::kBroken ? "broken" : "hello";
    // The pause opens as obj_pause does: the room change waits for the end
    // of the frame.
    if (c.caught != Caught::kAfterThePause) game::snd_lfplay(line, l->id(), 14);
    if (c.caught == Caught::kPlaying) drv.frames(5);
    g().room_pre = game::rm_puzzle;
    g().room_next_ = game::rm_pause;
    eng::room_goto(game::rm_pause);
    eng::audio::pause_all();
    if (c.caught == Caught::kAfterThePause) game::snd_lfplay(line, l->id(), 14);
    drv.frames(2);
    ASSERT_EQ(eng::instance_count<game::obj_fsnd>(), 1);
    const game::obj_fsnd* player = eng::instances<game::obj_fsnd>().front();
    const double at_pause = eng::audio::position(player->sound);
    EXPECT_EQ(at_pause > 0, c.caught == Caught::kPlaying);
    drv.frames(200);
    EXPECT_EQ(eng::instance_count<game::obj_fsnd>(), 1);
    EXPECT_EQ(eng::audio::position(player->sound), at_pause);
    EXPECT_TRUE(calls.got.empty());
    // Continue: straight back, room_next_ still the pause room.
    eng::room_goto(game::rm_puzzle);
    drv.frames(1);
    eng::audio::resume_all();
    EXPECT_GT(frames_to_callback(300), 0);
    ASSERT_EQ(calls.got.size(), 1u);
    EXPECT_EQ(calls.got[0].second, 14);
    EXPECT_EQ(logged("KIlll true"), c.caught == Caught::kBroken);
    EXPECT_EQ(eng::instance_count<game::obj_fsnd>(), 0);
  }
}

// The voice player's lines go through dlog: the debug log and the crash log.
TEST_F(VoiceTest, TheStartAndTheStallReachTheCrashLog) {
  broken_line("sound/ru/broken.ogg");
  g().current_mod = "ru";
  auto* l = listener(true);
  game::snd_lfplay("broken", l->id(), 14);
  ASSERT_GT(frames_to_callback(30), 0);
  std::ifstream in(drv.data_dir() / "crash.log");
  std::string crash((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(crash.find("voice broken\n"), std::string::npos) << crash;
  EXPECT_NE(crash.find("file sound/ru/broken.ogg\n"), std::string::npos) << crash;
  EXPECT_NE(crash.find("KIlll true\n"), std::string::npos) << crash;
  EXPECT_TRUE(logged("KIlll true"));
}

TEST_F(VoiceTest, PausedAudioOutsideThePauseRoomIsAStall) {
  auto* l = listener(true);
  game::snd_lfplay("hello", l->id(), 14);
  drv.frames(5);
  eng::audio::pause_all();
  int n = frames_to_callback(30);
  eng::audio::resume_all();
  EXPECT_GE(n, 10);
  EXPECT_LE(n, 11);
  EXPECT_TRUE(logged("KIlll true"));
  EXPECT_EQ(eng::audio::open_streams(), 0);
}

TEST_F(VoiceTest, ALineIsDroppedWhenThePauseGoesElsewhere) {
  go(game::rm_puzzle);
  auto* l = listener(false);
  game::snd_lfplay("hello", l->id(), 14);
  drv.frames(5);
  go(game::rm_pause);
  eng::audio::pause_all();
  drv.frames(5);
  go(game::rm_menu);  // home
  eng::audio::resume_all();
  EXPECT_EQ(eng::instance_count<game::obj_fsnd>(), 0);
  EXPECT_EQ(eng::audio::open_streams(), 0);
  drv.frames(300);
  EXPECT_TRUE(calls.got.empty());
}

}  // namespace
