/*
 * Checks the mixer through its public calls: ends and positions, decoded clip memory, pausing,
 * looping, handles, voice eviction, start reports and gain. Most tests write sine files through
 * the fixture, advance headless frames by hand and compare the position, the playing state and the
 * peak of the last frame. As a frame is 1/60 s, or 800 sample frames at 48000 Hz, expected values
 * can be worked out from a file's length. The last test opens a device instead and sets up its own
 * asset root.
 */
#include <fstream>
#include <vector>

#include "engine/audio/audio_fixture.h"
#include "engine/frame_loop.h"

namespace audio_test {
namespace {

// ---- ends and positions --------------------------------------------------------

struct EndCase {
  const char* label;
  int ms;
  int rate;
  bool as_ogg;
  // The length in frames, rounded up: 500 ms is 30, 510 ms is 30.6 and so 31, and 10 ms is 0.6 and
  // so 1.
  int end_frame;  // the frame that mixes the last sample
};

class EndFrame : public AudioTest, public ::testing::WithParamInterface<EndCase> {};

// A sound is over at the end of the frame that mixes its last sample; until
// then its position is exactly k/60 s after k frames.
TEST_P(EndFrame, EndsInTheFrameOfItsLastSampleAndPositionStepsBy1_60) {
  const EndCase& c = GetParam();
  std::string path = file(std::string(c.label) + (c.as_ogg ? ".ogg" : ".wav"), c.ms, c.as_ogg, c.rate);
  audio::SoundHandle h = audio::play(path);
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(audio::is_playing(h));
  EXPECT_EQ(audio::position(h), 0.0);  // nothing mixed yet
  // Stops one frame short of the end, and does not run at all for the sound that ends in frame 1.
  for (int k = 1; k < c.end_frame; ++k) {
    audio::advance_frame();
    ASSERT_TRUE(audio::is_playing(h)) << "frame " << k;
    ASSERT_NEAR(audio::position(h), k / 60.0, 1e-9) << "frame " << k;
  }
  audio::advance_frame();
  EXPECT_FALSE(audio::is_playing(h));
  // An ended sound reports position 0, not its length.
  EXPECT_EQ(audio::position(h), 0.0);
  EXPECT_FALSE(audio::asset_playing(path));
}

// Files at 44100 and 22050 Hz end in the frame their duration gives, so the file's own rate must
// not matter. The labels become part of the test names, which allow only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lengths, EndFrame,
                         ::testing::Values(EndCase{"half_second", 500, 48000, false, 30},
                                           EndCase{"half_second_44k", 500, 44100, false, 30},
                                           EndCase{"half_second_ogg", 500, 48000, true, 30},
                                           EndCase{"a_bit_over", 510, 48000, false, 31},
                                           EndCase{"shorter_than_a_frame", 10, 48000, false, 1},
                                           EndCase{"one_second_22k_ogg", 1000, 22050, true, 60}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioTest, LengthSecondsReadsTheFileBeforeAndAfterDecoding) {
  // Both lengths are whole numbers of samples, 33075 at 44100 Hz and 26460 at 22050 Hz, so the
  // tight tolerance holds.
  std::string a = wav("a.wav", 750, 44100);
  std::string b = ogg("b.ogg", 1200, 22050);
  EXPECT_NEAR(audio::length_seconds(a), 0.75, 1e-9);
  EXPECT_NEAR(audio::length_seconds(b), 1.2, 1e-9);
  ASSERT_NE(audio::play(a), 0u);
  EXPECT_NEAR(audio::length_seconds(a), 0.75, 1e-9);
  // A missing file has length 0 and is not an error.
  EXPECT_EQ(audio::length_seconds("sound/none.wav"), 0.0);
}

TEST_F(AudioTest, DecodedClipsStayUpToTheLimitTheLeastRecentlyPlayedGoFirst) {
  // Stereo float samples at the mixer rate: 8 bytes a frame.
  const std::string a = wav("a.wav", 500), b = wav("b.wav", 600), c = wav("c.wav", 700);
  const size_t sa = 24000 * 8, sb = 28800 * 8, sc = 33600 * 8;
  // The clips take 192000, 230400 and 268800 bytes. The limit of 499300 holds any two of them, but
  // not all three, which need 691200.
  audio::set_decoded_clip_limit(sb + sc + 100);
  ASSERT_NE(audio::play(a), 0u);
  ASSERT_NE(audio::play(b), 0u);
  EXPECT_EQ(audio::decoded_clip_bytes(), sa + sb);
  ASSERT_NE(audio::play(c), 0u);  // over the limit: a goes
  EXPECT_EQ(audio::decoded_clip_bytes(), sb + sc);
  ASSERT_NE(audio::play(b), 0u);  // b is the most recent now
  ASSERT_NE(audio::play(a), 0u);  // decoded again: c goes, not b
  // The total tells which clip went: a and b make 422400 bytes, while a and c would make 460800.
  EXPECT_EQ(audio::decoded_clip_bytes(), sa + sb);
  // Dropped clips still playing play on.
  EXPECT_TRUE(audio::asset_playing(c));
}

// ---- pause and loop -------------------------------------------------------------

class PauseKind : public AudioTest, public ::testing::WithParamInterface<bool> {};

// Runs once with the single-sound calls and once with the calls for all sounds; both must behave
// alike.
TEST_P(PauseKind, PauseFreezesPositionAndKeepsPlaying) {
  const bool all = GetParam();
  audio::SoundHandle h = audio::play(wav("one.wav", 1000));
  frames(10);
  all ? audio::pause_all() : audio::pause(h);
  for (int k = 0; k < 20; ++k) {
    audio::advance_frame();
    ASSERT_TRUE(audio::is_playing(h));
    ASSERT_NEAR(audio::position(h), 10 / 60.0, 1e-9);
    ASSERT_EQ(audio::peak_last_frame(), 0.0);  // not heard while paused
  }
  all ? audio::resume_all() : audio::resume(h);
  frames(5);
  EXPECT_NEAR(audio::position(h), 15 / 60.0, 1e-9);
  // The sine has amplitude 0.5, so 0.1 clearly separates sound from silence.
  EXPECT_GT(audio::peak_last_frame(), 0.1);
  // 10 + 5 + 44 makes 59 frames of sound; the 20 paused frames do not count towards the end.
  frames(44);
  EXPECT_TRUE(audio::is_playing(h));
  audio::advance_frame();  // the 60th frame of sound
  EXPECT_FALSE(audio::is_playing(h));
}

INSTANTIATE_TEST_SUITE_P(OneOrAll, PauseKind, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "all" : "one"; });

TEST_F(AudioTest, LoopNeverEndsAndItsPositionWraps) {
  audio::SoundHandle h = audio::play(wav("loop.wav", 100), true);  // 6 frames a pass
  // Six frames finish the first pass and the seventh is the first of the second pass, hence 1/60
  // s.
  frames(7);
  EXPECT_NEAR(audio::position(h), 1 / 60.0, 1e-9);
  // 600 frames are 100 more passes. At the end of a pass the position reads the full 0.1 s and not
  // 0, which is why the lower bound is strict and the upper one is not.
  for (int k = 0; k < 600; ++k) {
    audio::advance_frame();
    ASSERT_TRUE(audio::is_playing(h));
    ASSERT_GT(audio::position(h), 0.0);
    ASSERT_LE(audio::position(h), 0.1 + 1e-9);
  }
  EXPECT_GT(audio::peak_last_frame(), 0.1);
}

// ---- stopping and handles ---------------------------------------------------------

TEST_F(AudioTest, StopAssetStopsEveryInstanceByNameOrPath) {
  std::string a = wav("a.wav", 1000);
  std::string b = wav("b.wav", 1000);
  audio::register_name("snd_a", a);
  // Mixes the registered name, the path and a loop; all three are instances of one asset and must
  // stop together.
  std::vector<audio::SoundHandle> as = {audio::play("snd_a"), audio::play(a), audio::play("snd_a", true)};
  audio::SoundHandle hb = audio::play(b);
  frames(3);
  EXPECT_TRUE(audio::asset_playing(a));
  EXPECT_TRUE(audio::asset_playing("snd_a"));

  audio::stop_asset("snd_a");
  for (auto h : as) EXPECT_FALSE(audio::is_playing(h));
  EXPECT_FALSE(audio::asset_playing(a));
  EXPECT_TRUE(audio::is_playing(hb));
  EXPECT_TRUE(audio::asset_playing(b));

  audio::stop_all();
  EXPECT_FALSE(audio::is_playing(hb));
  // The peak belongs to the last mixed frame, so one more frame is needed to observe the silence.
  frames(1);
  EXPECT_EQ(audio::peak_last_frame(), 0.0);
}

// A caller may hold a handle long after its sound ended, so an old number must not reach a newer
// sound.
TEST_F(AudioTest, HandlesIncreaseAndAreNeverReused) {
  std::string s = wav("s.wav", 50);
  audio::SoundHandle h1 = audio::play(s);
  audio::stop(h1);
  audio::SoundHandle h2 = audio::play(s);
  EXPECT_GT(h2, h1);
  // 50 ms are exactly three frames.
  frames(3);  // h2 ends by itself
  ASSERT_FALSE(audio::is_playing(h2));
  audio::SoundHandle h3 = audio::play(s);
  EXPECT_GT(h3, h2);
  audio::stop(h1);  // a stale handle touches nothing
  audio::pause(h2);
  EXPECT_TRUE(audio::is_playing(h3));
  // Numbering goes on across a restart of the mixer, so handles from before it stay stale.
  audio::shutdown();
  ASSERT_TRUE(audio::init({.headless = true}));
  audio::SoundHandle h4 = audio::play(s);
  EXPECT_GT(h4, h3);
  EXPECT_FALSE(audio::is_playing(h3));
  // 0 is what a failed play returns, so passing it on must be harmless.
  audio::stop(0);
  EXPECT_FALSE(audio::is_playing(0));
}

TEST_F(AudioTest, FullMixerEvictsTheLowestPriorityOrRefuses) {
  std::string s = wav("s.wav", 1000);
  // The sounds that fill the mixer loop, so none frees its voice by ending.
  audio::SoundHandle low = audio::play(s, true, 5);
  std::vector<audio::SoundHandle> tens;
  // Counting starts at 1 because `low` already holds a voice; after the loop all kMaxVoices are
  // taken.
  for (int i = 1; i < audio::kMaxVoices; ++i) tens.push_back(audio::play(s, true, 10));
  for (auto h : tens) ASSERT_NE(h, 0u);

  EXPECT_EQ(audio::play(s, false, 4), 0u);  // below everything playing
  EXPECT_TRUE(audio::is_playing(low));

  audio::SoundHandle same = audio::play(s, false, 5);  // equal priority evicts
  EXPECT_NE(same, 0u);
  EXPECT_FALSE(audio::is_playing(low));

  audio::pause(same);  // a paused sound still holds its voice
  // The paused sound has priority 5, the lowest, so it is the one that makes room.
  audio::SoundHandle high = audio::play(s, false, 20);
  EXPECT_NE(high, 0u);
  EXPECT_FALSE(audio::is_playing(same));

  // Now all are 10 or above: the oldest 10 goes.
  EXPECT_EQ(audio::play(s, false, 9), 0u);
  // Among equal priorities the sound started first goes, so tens[0] ends and tens[1] plays on.
  EXPECT_NE(audio::play(s, false, 10), 0u);
  EXPECT_FALSE(audio::is_playing(tens[0]));
  EXPECT_TRUE(audio::is_playing(tens[1]));
  EXPECT_TRUE(audio::is_playing(high));
}

TEST_F(AudioTest, MissingOrBrokenFilesPlayNothing) {
  std::ofstream(root_ / "sound" / "junk.ogg") << "OggS but not really a vorbis file";
  std::ofstream(root_ / "sound" / "junk.wav") << "RIFF....WAVEfmt ";
  // Covers a missing file, two files with a plausible start but no usable sound, a path that
  // climbs out of the root, and an empty name.
  for (std::string p : {"sound/none.ogg", "sound/junk.ogg", "sound/junk.wav", "../sound/none.ogg", ""}) {
    EXPECT_EQ(audio::play(p), 0u) << p;
    EXPECT_EQ(audio::play_stream(p), 0u) << p;
    EXPECT_FALSE(audio::asset_playing(p)) << p;
  }
  EXPECT_FALSE(audio::asset_exists("sound/none.ogg"));
  // Existence is about the file alone, not about whether it can be decoded.
  EXPECT_TRUE(audio::asset_exists("sound/junk.ogg"));
  int reported = 0;
  // Failed starts must not be reported either.
  audio::take_started([](const audio::Started&, void* n) { ++*static_cast<int*>(n); }, &reported);
  EXPECT_EQ(reported, 0);
}

TEST_F(AudioTest, TakeStartedReportsEachStartOnce) {
  std::string s = wav("click.wav", 100);
  audio::register_name("snd_click", s);
  audio::SoundHandle a = audio::play("snd_click");
  audio::SoundHandle b = audio::play_stream(s);
  // This start fails, so three calls leave only two reports.
  audio::play("sound/none.wav");
  std::vector<audio::Started> got;
  auto collect = [](const audio::Started& e, void* u) { static_cast<std::vector<audio::Started>*>(u)->push_back(e); };
  audio::take_started(collect, &got);
  ASSERT_EQ(got.size(), 2u);
  // The report carries the string given to the call: the registered name here, the path for the
  // second start.
  EXPECT_EQ(got[0].name, "snd_click");
  EXPECT_EQ(got[0].handle, a);
  EXPECT_EQ(got[1].name, s);
  EXPECT_EQ(got[1].handle, b);
  got.clear();
  // The first call emptied the list, so nothing is reported twice.
  audio::take_started(collect, &got);
  EXPECT_TRUE(got.empty());
}

// ---- gain and output ---------------------------------------------------------------

TEST_F(AudioTest, GainFadeReachesItsTargetAfterTheGivenTime) {
  audio::SoundHandle h = audio::play(wav("hum.wav", 1000, 48000, 0.5), true);
  frames(1);
  const double full = audio::peak_last_frame();
  ASSERT_GT(full, 0.45);

  // The fade is linear: after 15 of its 30 frames the gain is 0.5, and after 29 about 0.03 is
  // left.
  audio::set_gain(h, 0.0, 500);  // 30 frames
  frames(15);
  EXPECT_NEAR(audio::get_gain(h), 0.5, 1e-6);
  frames(14);
  EXPECT_GT(audio::get_gain(h), 0.0);
  audio::advance_frame();
  EXPECT_EQ(audio::get_gain(h), 0.0);
  // The frame that reaches 0 still contains the end of the ramp; only the next one is wholly
  // silent.
  audio::advance_frame();
  EXPECT_EQ(audio::peak_last_frame(), 0.0);
  EXPECT_TRUE(audio::is_playing(h));  // a silent sound goes on

  audio::set_gain(h, 1.0, 250);
  // 250 ms are 15 frames, so the target is reached exactly here.
  frames(15);
  EXPECT_EQ(audio::get_gain(h), 1.0);
  audio::set_gain(h, 0.25);  // at once
  EXPECT_EQ(audio::get_gain(h), 0.25);
  audio::advance_frame();
  EXPECT_NEAR(audio::peak_last_frame(), full * 0.25, 0.01);
  // A gain above 1 is limited to 1.
  audio::set_gain(h, 7.0);
  EXPECT_EQ(audio::get_gain(h), 1.0);
}

TEST_F(AudioTest, MixIsHeardScaledByMasterAndClamped) {
  frames(1);
  EXPECT_EQ(audio::peak_last_frame(), 0.0);
  audio::SoundHandle h = audio::play(wav("sine.wav", 1000, 48000, 0.5));
  // One frame holds about seven periods of the 440 Hz sine, so its peak comes close to the full
  // amplitude.
  frames(1);
  EXPECT_NEAR(audio::peak_last_frame(), 0.5, 0.02);
  audio::set_master_gain(0.5);
  frames(1);
  EXPECT_NEAR(audio::peak_last_frame(), 0.25, 0.01);
  // Back to full gain before the clamping check: at 0.5 the sum of 1.6 would be 0.8 and would not
  // be clamped.
  audio::set_master_gain(1.0);
  audio::stop(h);

  std::string loud = wav("loud.wav", 1000, 48000, 0.8, 2);
  audio::play(loud);
  audio::play(loud);  // in phase: 1.6 before clamping
  frames(1);
  EXPECT_EQ(audio::peak_last_frame(), 1.0);
}

TEST(AudioDevice, OpensADeviceAndPlaysWithoutFrames) {
  // The dummy driver needs no sound hardware. The last argument 0 keeps a driver already chosen in
  // the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("audio_device_" + std::to_string(getpid()));
  fs::create_directories(root / "sound");
  ASSERT_TRUE(audio::write_sine_wav(root / "sound" / "s.wav", 2000));
  eng::storage::assets::clear_roots();
  eng::storage::assets::add_root(root);
  ASSERT_TRUE(audio::init({.headless = false}));
  // Looped, so the sound cannot end by itself before the checks, however slowly the test runs.
  audio::SoundHandle h = audio::play("sound/s.wav", true);
  EXPECT_NE(h, 0u);
  EXPECT_TRUE(audio::is_playing(h));
  audio::advance_frame();  // bookkeeping only with a device
  audio::stop(h);
  EXPECT_FALSE(audio::is_playing(h));
  audio::shutdown();
  eng::storage::assets::clear_roots();
  fs::remove_all(root);
}

}  // namespace
}  // namespace audio_test
