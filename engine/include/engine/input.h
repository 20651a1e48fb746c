// Input: up to five fingers, the back key and keys pressed this frame.
//
// The engine keeps one snapshot a frame, taken at the start of the frame from
// the events that arrived since the last one (SDL touch and mouse events, or
// events injected by the input script and the test driver). The mouse is
// finger 0 on desktop. Positions are in room coordinates through the fitted
// view and letterbox. The engine delivers no pointer events of its own: the
// game's touch dispatcher reads the snapshot.
#pragma once

#include <functional>
#include <string>

#include "engine/types.h"

namespace eng::input {

inline constexpr int kFingers = 5;

struct Finger {
  bool down = false;      // held at the end of this frame's events
  bool pressed = false;   // went down during this frame
  bool released = false;  // went up during this frame (may be with pressed)
  double x = 0, y = 0;    // room coordinates (last known)
  double wx = 0, wy = 0;  // window pixels
};

const Finger& finger(int i);
bool back_pressed();
// Key pressed this frame, by SDL key name ("End", "PageUp", "Right",
// "Space", "Keypad 0", "Keypad 1", "Tab", "Home", "Left Alt").
bool key_pressed(const std::string& name);
bool key_down(const std::string& name);

// Injecting scripted input is the runner's: engine/frame_loop.h.

// Window pixels to room coordinates (view fitting and letterbox), installed
// by the runner; identity until then. Applied when the snapshot is taken.
void set_window_to_room(std::function<Vec2(double, double)> to_room);
// Window size in pixels for touch events (which SDL gives as 0..1) when the
// event's window cannot be looked up.
void set_window_size(int w, int h);

// Feeding SDL events and taking the frame's snapshot are the runner's:
// engine/frame_loop.h.
// Forgets fingers, keys and queued events; the mapper and window size stay.
void reset();

}  // namespace eng::input
