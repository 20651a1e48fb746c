// Audio: a small software mixer of our own over SDL audio.
//
// Sounds are named assets ("sound/click.ogg" or a manifest name such as
// "snd_click"); sound numbers used by the game map to names in the asset
// manifest. Playing returns a unique, never reused handle (0 = no sound).
// Headless, the mixer advances by exactly 1/60 s per game frame
// (`audio::advance_frame`), so ends and positions fall on the same frame in
// every run. With a real device, the SDL callback pulls mixed audio and
// positions follow the device clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace eng::audio {

using SoundHandle = uint64_t;  // 0: no sound

// Sounds that can play at once. When all are taken, a new sound whose
// priority is at least that of the lowest playing one replaces it (the
// oldest of the lowest); otherwise the new sound does not play.
inline constexpr int kMaxVoices = 32;

struct Config {
  bool headless = false;  // no device; time advances with frames only
  int sample_rate = 48000;
};
bool init(const Config& cfg);
void shutdown();

// Registers a short name for an asset path (from the manifest).
void register_name(const std::string& name, const std::string& asset_path);
// True when the name or path resolves to a readable file.
bool asset_exists(const std::string& name_or_path);

// Effects and music are decoded whole on first use and cached.
SoundHandle play(const std::string& name_or_path, bool loop = false, int priority = 10);
// Voice lines are streamed from their file (never decoded whole).
SoundHandle play_stream(const std::string& asset_path, bool loop = false, int priority = 10);

void stop(SoundHandle h);
void stop_asset(const std::string& name_or_path);
void stop_all();
void pause(SoundHandle h);
void resume(SoundHandle h);
void pause_all();
void resume_all();
// Resumes every paused instance of the asset (the others stay paused).
void resume_asset(const std::string& name_or_path);
bool is_playing(SoundHandle h);                    // paused counts as playing
bool asset_playing(const std::string& name_or_path);  // any instance of it
// Gain 0..1, reached linearly over `ms` milliseconds (0: at once).
void set_gain(SoundHandle h, double gain, int ms = 0);
double get_gain(SoundHandle h);
void set_master_gain(double gain);
// Play position in seconds: 0 before the start and after the end.
double position(SoundHandle h);
double length_seconds(const std::string& name_or_path);

// Advancing the mixer a frame and collecting the sounds started (for the
// run trace) are the runner's: engine/frame_loop.h.

// ---- timing rule ------------------------------------------------------------
// Headless, each advance_frame mixes exactly sample_rate / 60 sample frames
// (800 at 48 kHz). A sound started before a frame gets its first samples in
// that frame; a sound is over at the end of the frame that mixes its last
// sample, so a sound of N sample frames (at the mixer rate) stops playing
// after ceil(N / 800) frames. Sounds at another rate are resampled (linearly)
// to ceil(N * mixer_rate / file_rate) frames.

// ---- helpers for tests and tools --------------------------------------------
// Peak (0..1) of the last headless frame's mix, after master gain and
// clamping. 0 with a device.
double peak_last_frame();
// Streams open right now (a stream is released at its stop or its end).
int open_streams();
// The decoded-clip cache: bytes of samples kept, and its limit (32 MiB after
// init); past it the least recently played clips are dropped.
size_t decoded_clip_bytes();
void set_decoded_clip_limit(size_t bytes);
// Writes a sine of `ms` milliseconds (amplitude 0..1) as 16-bit WAV or as
// Ogg Vorbis. Parent folders must exist. False on a write error.
bool write_sine_wav(const std::filesystem::path& file, int ms, double hz = 440.0,
                    int sample_rate = 48000, int channels = 1, double amplitude = 0.5);
bool write_sine_ogg(const std::filesystem::path& file, int ms, double hz = 440.0,
                    int sample_rate = 48000, int channels = 1, double amplitude = 0.5);

}  // namespace eng::audio
