// Effects, music and voice lines, honouring the sound and music switches.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/core.h"

namespace game {

using SoundRef = eng::audio::SoundHandle;  // 0: no sound

// Plays an effect or music track (a manifest sound name). Refused (0) while
// the switches say so; joins the sound session when `join` is 1.
SoundRef snd(const std::string& sound, int loop = 0, int priority = 10, int join = 1);

// The sound session: sounds of a mini-game, stopped at its room end.
void ss_start();
void ss_add(SoundRef s);
void ss_stop();

// Plays a voice line of the current language (English fallback) and runs
// user event `cb_ev` of `cb_obj` once the line is over or cannot be played.
void snd_lfplay(const std::string& name);
void snd_lfplay(const std::string& name, eng::Handle cb_obj, int cb_ev);

}  // namespace game
