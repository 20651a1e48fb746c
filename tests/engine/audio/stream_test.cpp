/*
 * Plays generated sound files as streams and steps the mixer frame by frame, checking position,
 * peak level and the number of open streams. Frames are the clock here: a position moves by 1/60
 * second per advance_frame, so a length in milliseconds becomes an exact frame count. The tests
 * take a stream to its natural end, through a stop, a pause and a loop, then compare it with a
 * fully decoded sound.
 */
#include "engine/audio/audio_fixture.h"
#include "engine/frame_loop.h"

namespace audio_test {
namespace {

TEST_F(AudioTest, StreamPlaysAMultiSecondOggToItsEnd) {
  std::string line = ogg("line.ogg", 3000, 44100, 0.5, 2);  // 180 frames
  audio::SoundHandle h = audio::play_stream(line);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(audio::open_streams(), 1);
  EXPECT_EQ(audio::position(h), 0.0);
  double prev = 0.0;
  // Ends at frame 179, the last on which the voice still plays: 3000 ms at 60 frames a second is
  // 180, and the frame after the loop finishes it.
  for (int k = 1; k < 180; ++k) {
    audio::advance_frame();
    double p = audio::position(h);
    ASSERT_NEAR(p, k / 60.0, 1e-9) << "frame " << k;
    ASSERT_GT(p, prev);
    ASSERT_GT(audio::peak_last_frame(), 0.3) << "frame " << k;
    prev = p;
  }
  EXPECT_TRUE(audio::asset_playing(line));
  audio::advance_frame();
  EXPECT_FALSE(audio::is_playing(h));
  EXPECT_EQ(audio::position(h), 0.0);
  EXPECT_EQ(audio::open_streams(), 0);  // released at its end
}

TEST_F(AudioTest, StreamIsReleasedWhenStopped) {
  std::string line = ogg("line.ogg", 2000);
  audio::SoundHandle a = audio::play_stream(line);
  audio::SoundHandle b = audio::play_stream(line);
  frames(3);
  EXPECT_EQ(audio::open_streams(), 2);
  audio::stop(a);
  EXPECT_EQ(audio::open_streams(), 1);
  EXPECT_TRUE(audio::is_playing(b));
  audio::stop_asset(line);
  EXPECT_EQ(audio::open_streams(), 0);
  EXPECT_FALSE(audio::is_playing(b));
}

TEST_F(AudioTest, StreamPausesAndLoops) {
  audio::SoundHandle h = audio::play_stream(ogg("loop.ogg", 200), true);  // 12 frames a pass
  frames(5);
  audio::pause(h);
  frames(10);
  EXPECT_NEAR(audio::position(h), 5 / 60.0, 1e-9);
  EXPECT_TRUE(audio::is_playing(h));
  audio::resume(h);
  frames(9);  // 14 frames in: 2 into the second pass
  EXPECT_NEAR(audio::position(h), 2 / 60.0, 1e-9);
  frames(100);
  EXPECT_TRUE(audio::is_playing(h));
  EXPECT_GT(audio::peak_last_frame(), 0.3);
}

// The streamed and the decoded-whole paths give the same samples, so a voice
// line sounds the same either way.
TEST_F(AudioTest, StreamAndWholeDecodeMixAlike) {
  std::string s = wav("tone.wav", 500, 22050, 0.6);
  audio::SoundHandle whole = audio::play(s);
  frames(4);
  double a = audio::peak_last_frame();
  // The first voice has to stop before the second starts, or both would add to the peak. Each is
  // measured after four frames, so the two peaks cover the same samples.
  audio::stop(whole);
  audio::SoundHandle streamed = audio::play_stream(s);
  frames(4);
  EXPECT_EQ(audio::peak_last_frame(), a);
  audio::stop(streamed);
}

}  // namespace
}  // namespace audio_test
