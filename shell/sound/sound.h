// Effects, music and voice lines, honouring the sound and music switches.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "engine/audio.h"
#include "engine/core.h"

namespace game {

using SoundRef = eng::audio::SoundHandle;  // 0: no sound

// The sound state, owned by the sound module (part of g()).
struct SoundState {
  // None until the first ss_start; then the sounds started through snd,
  // oldest first.
  std::optional<std::deque<SoundRef>> sound_session;
  std::deque<std::string> queue_sfx;  // sound names of the action scenes
};

// Plays an effect or music track (a manifest sound name). Refused (0) while
// the switches say so; joins the sound session when `join` is 1.
SoundRef snd(const std::string& sound, int loop = 0, int priority = 10, int join = 1);

// Whether the game has an effect or music track of this manifest name.
bool snd_exists(const std::string& sound);

// The sound session: sounds of a mini-game, stopped at its room end.
void ss_start();
void ss_add(SoundRef s);
void ss_stop();

// Plays a voice line of the current language (English fallback) and runs
// user event `cb_ev` of `cb_obj` once the line is over or cannot be played.
void snd_lfplay(const std::string& name);
void snd_lfplay(const std::string& name, eng::Handle cb_obj, int cb_ev);

}  // namespace game
