/*
 * Produces random touches, back presses and key presses, one frame() call at a time. Each call
 * first moves or lifts the fingers that are down, then draws one number that decides whether
 * something new starts. The five entries of fingers_ double as the pointer ids sent to the engine,
 * and left > 0 marks a finger as down. Targets come from the live touchable objects, so repeating
 * a run needs the same game state and window size as well as the seed.
 */
#include "shell/autoplay/monkey.h"

#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "shell/autoplay/autoplay.h"
#include "shell/input/mtObj.h"

namespace game::autoplay {

namespace {

// The developer keys (they act on Windows only) and the layout editor's.
const char* const kKeys[] = {"End", "PageUp", "Right", "Space", "Keypad 0", "Keypad 1", "Tab", "Home", "Left Alt"};

}  // namespace

eng::Vec2 Monkey::point() {
  const double w = eng::gfx::window_width(), h = eng::gfx::window_height();
  if (unit() < 0.5) {
    std::vector<const mtObj*> targets;
    for (const mtObj* t : eng::instances<mtObj>())
      if (t->mt_enable && t->visible) targets.push_back(t);
    if (!targets.empty()) {
      const mtObj* t = targets[static_cast<size_t>(pick(0, static_cast<int>(targets.size()) - 1))];
      return room_to_window(t->x, t->y);
    }
  }
  return {unit() * w, unit() * h};
}

// Speed is the largest move per frame on each axis, given for a window 1024 wide: in one 2048
// wide, speed 10 allows up to 20 pixels either way.
void Monkey::land(int k, int frames, double speed) {
  Finger& f = fingers_[static_cast<size_t>(k)];
  const eng::Vec2 p = point();
  const double scale = eng::gfx::window_width() / 1024.0;
  f.left = frames;
  f.x = p.x;
  f.y = p.y;
  f.dx = (unit() * 2 - 1) * speed * scale;
  f.dy = (unit() * 2 - 1) * speed * scale;
  eng::input::inject_down(k, f.x, f.y);
}

void Monkey::frame() {
  // Fingers that are down move on, and lift when their time is up.
  for (int k = 0; k < 5; ++k) {
    Finger& f = fingers_[static_cast<size_t>(k)];
    if (f.left <= 0) continue;
    if (--f.left == 0) {
      eng::input::inject_up(k, f.x, f.y);
    } else if (f.dx != 0 || f.dy != 0) {
      f.x += f.dx;
      f.y += f.dy;
      eng::input::inject_move(k, f.x, f.y);
    }
  }
  // Collected after the lifts above, so a finger lifted in this frame may land again at once.
  std::vector<int> free;
  for (int k = 0; k < 5; ++k)
    if (fingers_[static_cast<size_t>(k)].left <= 0) free.push_back(k);
  // One draw picks the action: 5% tap, 2% drag, 1% burst, 0.5% back, 0.2% key, and nothing new in
  // the remaining 91.3% of frames.
  const double r = unit();
  if (r < 0.05) {  // a tap
    if (!free.empty()) land(free[0], pick(1, 4), 0);
  } else if (r < 0.07) {  // a drag with one to five fingers
    // Capped by the free fingers: a pick of 4 with two free lands two.
    const int n = std::min(pick(1, 5), static_cast<int>(free.size()));
    const int frames = pick(5, 60);
    for (int i = 0; i < n; ++i) land(free[static_cast<size_t>(i)], frames + pick(0, 10), pick(2, 30));
  } else if (r < 0.08) {  // a burst: several fingers in one frame
    const int n = std::min(pick(2, 5), static_cast<int>(free.size()));
    for (int i = 0; i < n; ++i) land(free[static_cast<size_t>(i)], pick(1, 8), 0);
  } else if (r < 0.085) {
    eng::input::inject_back();
  } else if (r < 0.087) {
    eng::input::inject_key(kKeys[pick(0, static_cast<int>(std::size(kKeys)) - 1)]);
  }
}

void Monkey::lift_all() {
  for (int k = 0; k < 5; ++k) {
    Finger& f = fingers_[static_cast<size_t>(k)];
    if (f.left > 0) eng::input::inject_up(k, f.x, f.y);
    f.left = 0;
  }
}

}  // namespace game::autoplay
