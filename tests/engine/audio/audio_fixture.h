// A headless mixer over a temporary asset root with sine files written on
// demand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/audio.h"
#include "engine/storage.h"
#include "engine/frame_loop.h"

namespace audio_test {

namespace fs = std::filesystem;
namespace audio = eng::audio;

// Sample frames one headless frame mixes at the default rate.
inline constexpr int kFrame = 48000 / 60;

// Gives each test its own asset root and a freshly started mixer. With no device, sound time moves
// only when a test advances a frame, which makes positions and end frames exact.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, as in "Lengths/EndFrame", which would
    // otherwise turn into nested directories.
    for (char& c : tag)
      if (c == '/') c = '_';
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    root_ = fs::temp_directory_path() / ("audio_" + std::to_string(getpid()) + "_" + tag);
    // Process ids come round again, so a directory left by an earlier run may exist.
    fs::remove_all(root_);
    fs::create_directories(root_ / "sound");
    eng::storage::assets::clear_roots();
    eng::storage::assets::add_root(root_);
    ASSERT_TRUE(audio::init({.headless = true, .sample_rate = 48000}));
  }
  void TearDown() override {
    // The mixer stops before its asset root and files go away.
    audio::shutdown();
    eng::storage::assets::clear_roots();
    fs::remove_all(root_);
  }

  // Writes sound/<name> and returns its asset path.
  std::string wav(const std::string& name, int ms, int rate = 48000, double amp = 0.5, int channels = 1) {
    EXPECT_TRUE(audio::write_sine_wav(root_ / "sound" / name, ms, 440.0, rate, channels, amp));
    return "sound/" + name;
  }
  std::string ogg(const std::string& name, int ms, int rate = 48000, double amp = 0.5, int channels = 1) {
    EXPECT_TRUE(audio::write_sine_ogg(root_ / "sound" / name, ms, 440.0, rate, channels, amp));
    return "sound/" + name;
  }
  std::string file(const std::string& name, int ms, bool as_ogg, int rate) {
    return as_ogg ? ogg(name, ms, rate) : wav(name, ms, rate);
  }

  static void frames(int n) {
    for (int i = 0; i < n; ++i) audio::advance_frame();
  }

  fs::path root_;
};

}  // namespace audio_test
