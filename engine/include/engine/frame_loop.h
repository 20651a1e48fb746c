// The calls only the runner makes (and the engine tests that stand in for
// it): the frame loop with its hooks, each module's step of a frame, and
// scripted input. Game code never includes this header; the playing bot
// (shell/autoplay) is the one exception: it acts as a finger, through the
// same injection the input scripts use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/audio.h"
#include "engine/types.h"

namespace eng {

// Hooks the runner installs: drawing, presenting, audio and input.
struct FrameHooks {
  std::function<void()> input;        // step 1
  std::function<void()> draw_begin;   // step 8, before instance drawing
  std::function<void()> draw_window;  // step 9, before post-draw
  std::function<void()> present;      // step 9, after GUI draw
  std::function<void()> after_frame;  // after step 11 (audio pump, trace)
};
void set_frame_hooks(FrameHooks hooks);

// Runs one frame (see engine/core.h for its order). The first call enters the
// first room defined by `set_first_room`.
void frame();
// Called on every room entered (after room start events): trace, analytics.
void on_room_entered(std::function<void(int room)> fn);

}  // namespace eng

namespace eng::gfx {
void frame_begin_draw();   // target app surface, set the view, clear
void frame_begin_draw(Color background);  // the same, cleared to the room's colour
void frame_draw_window();  // app surface into the window (if enabled)
void frame_present();      // swap, remember the frame for read-back
void frame_finish();       // waits until the GPU has done every queued command
// Between frames: the picture worker's finished decodes go into the kept
// pictures (prefetch_pictures in draw.h).
void pictures_take_decoded();
}  // namespace eng::gfx

namespace eng::input {
// Injection (window pixels). Events are applied in order at the next snapshot.
void inject_down(int f, double wx, double wy);
void inject_move(int f, double wx, double wy);
void inject_up(int f, double wx, double wy);
void inject_back();
void inject_key(const std::string& name);
// Feeds one SDL event (an SDL_Event*); takes this frame's snapshot, once at
// the start of every frame.
void handle_sdl_event(const void* sdl_event);
void snapshot();
}  // namespace eng::input

namespace eng::audio {
// Mixes one frame's worth (headless) or pumps the device queue.
void advance_frame();
// Every sound started since the last call (for the run trace).
struct Started {
  std::string name;
  SoundHandle handle;
};
void take_started(void (*fn)(const Started&, void*), void* user);
}  // namespace eng::audio
