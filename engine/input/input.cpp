// Input: events queue up as they arrive and are folded into one snapshot a
// frame, so a tap that goes down and up between two frames is still seen
// (pressed and released together).
#include "engine/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <set>
#include <vector>
#include "engine/frame_loop.h"

namespace eng::input {
namespace {

// Turns touch, mouse, keyboard and injected events into state the game can poll once a frame.
// handle_sdl_event and the inject functions append to a locked queue; snapshot empties it in
// arrival order and folds it into the finger and key state, which the query functions then read
// until the next snapshot or reset. Window pixels become room coordinates during that folding, so
// the mapping given to set_window_to_room has to be current by then.
enum class Kind { down, move, up, back, key_down, key_up, key_tap };

struct Event {
  Kind kind;
  int finger = 0;
  double wx = 0, wy = 0;
  std::string key;  // lowercase SDL key name
};

std::mutex g_mutex;  // the queue may be fed from the test driver's thread
std::vector<Event> g_queue;

std::array<Finger, kFingers> g_fingers;
bool g_back = false;
// Holds the keys that went down since the previous snapshot, while g_keys_down keeps a key until
// its up event.
std::set<std::string> g_keys_pressed;
std::set<std::string> g_keys_down;

std::function<Vec2(double, double)> g_to_room;
int g_window_w = 0, g_window_h = 0;

// SDL finger ids are arbitrary numbers; each touch keeps the slot it got
// when it went down.
std::array<SDL_FingerID, kFingers> g_touch_ids;
std::array<bool, kFingers> g_touch_used{};

std::string lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold in non-ASCII names.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void push(Event e) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back(std::move(e));
}

// The used flag is tested along with the id because a freed slot keeps its old id, which would
// otherwise still match.
int touch_slot(SDL_FingerID id) {
  for (int i = 0; i < kFingers; ++i)
    if (g_touch_used[i] && g_touch_ids[i] == id) return i;
  return -1;
}

int claim_touch_slot(SDL_FingerID id) {
  // A repeated down for a touch that already has a slot gets the same slot, so one touch never
  // occupies two.
  if (int s = touch_slot(id); s >= 0) return s;
  for (int i = 0; i < kFingers; ++i) {
    if (!g_touch_used[i]) {
      g_touch_used[i] = true;
      g_touch_ids[i] = id;
      return i;
    }
  }
  return -1;  // a sixth finger is ignored
}

// Falls back to the size from set_window_size when SDL knows no window with this id.
void window_size(uint32_t window_id, double& w, double& h) {
  int iw = g_window_w, ih = g_window_h;
  if (SDL_Window* win = SDL_GetWindowFromID(window_id)) SDL_GetWindowSize(win, &iw, &ih);
  w = iw;
  h = ih;
}

// Room coordinates are worked out once per event, so a resting finger keeps its old room position
// even if the view moves. Without a mapping they equal the window pixels.
void place(Finger& f, double wx, double wy) {
  f.wx = wx;
  f.wy = wy;
  if (g_to_room) {
    const Vec2 r = g_to_room(wx, wy);
    f.x = r.x;
    f.y = r.y;
  } else {
    f.x = wx;
    f.y = wy;
  }
}

}  // namespace

const Finger& finger(int i) {
  static const Finger none;
  if (i < 0 || i >= kFingers) return none;
  return g_fingers[i];
}

bool back_pressed() { return g_back; }
bool key_pressed(const std::string& name) { return g_keys_pressed.count(lower(name)) > 0; }
bool key_down(const std::string& name) { return g_keys_down.count(lower(name)) > 0; }

void inject_down(int f, double wx, double wy) {
  // The range check belongs here because snapshot indexes g_fingers with the queued number
  // unchecked.
  if (f >= 0 && f < kFingers) push({Kind::down, f, wx, wy, {}});
}
void inject_move(int f, double wx, double wy) {
  if (f >= 0 && f < kFingers) push({Kind::move, f, wx, wy, {}});
}
void inject_up(int f, double wx, double wy) {
  if (f >= 0 && f < kFingers) push({Kind::up, f, wx, wy, {}});
}
void inject_back() { push({Kind::back, 0, 0, 0, {}}); }
// A tap makes key_pressed true for one frame but never sets key_down, as no up event would follow
// to clear it.
void inject_key(const std::string& name) { push({Kind::key_tap, 0, 0, 0, lower(name)}); }

void set_window_to_room(std::function<Vec2(double, double)> to_room) { g_to_room = std::move(to_room); }

void set_window_size(int w, int h) {
  g_window_w = w;
  g_window_h = h;
}

void handle_sdl_event(const void* sdl_event) {
  if (!sdl_event) return;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a down may claim a slot. A motion or up from a touch without one, such as a touch
      // forgotten by reset, yields -1 and is ignored.
      const int slot = e.type == SDL_FINGERDOWN ? claim_touch_slot(e.tfinger.fingerId) : touch_slot(e.tfinger.fingerId);
      if (slot < 0) return;
      double w = 0, h = 0;
      window_size(e.tfinger.windowID, w, h);
      // SDL gives touch positions as fractions of the window: 0.25 in a window 1080 wide is pixel
      // 270.
      const double wx = e.tfinger.x * w, wy = e.tfinger.y * h;
      // The slot is free at once, so a new touch may reuse it before the next snapshot; queue
      // order keeps this up ahead of that down.
      if (e.type == SDL_FINGERUP) g_touch_used[slot] = false;
      push({e.type == SDL_FINGERDOWN ? Kind::down : e.type == SDL_FINGERUP ? Kind::up : Kind::move, slot, wx, wy, {}});
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as synthetic mouse events; the finger events
      // above already carry them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      push({e.type == SDL_MOUSEBUTTONDOWN ? Kind::down : Kind::up, 0, double(e.button.x), double(e.button.y), {}});
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      // The mouse acts as finger 0. Motion is queued with no button held too, so that finger's
      // position can change while it is not down.
      push({Kind::move, 0, double(e.motion.x), double(e.motion.y), {}});
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode sym = e.key.keysym.sym;
      std::string name = lower(SDL_GetKeyName(sym));
      if (e.type == SDL_KEYUP) {
        push({Kind::key_up, 0, 0, 0, std::move(name)});
        return;
      }
      if (e.key.repeat) return;
      // These keys report twice: as back and, below, under their own name.
      if (sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE || sym == SDLK_AC_BACK) push({Kind::back, 0, 0, 0, {}});
      if (!name.empty()) push({Kind::key_down, 0, 0, 0, std::move(name)});
      return;
    }
    default:
      return;
  }
}

void snapshot() {
  std::vector<Event> events;
  {
    std::lock_guard lock(g_mutex);
    // Swapping keeps the lock short; an event pushed during the folding waits for the next frame.
    events.swap(g_queue);
  }
  // The pressed and released flags last one frame; down and the position carry over.
  for (auto& f : g_fingers) f.pressed = f.released = false;
  g_back = false;
  g_keys_pressed.clear();

  for (const Event& ev : events) {
    switch (ev.kind) {
      case Kind::down: {
        Finger& f = g_fingers[ev.finger];
        f.down = true;
        f.pressed = true;
        place(f, ev.wx, ev.wy);
        break;
      }
      case Kind::move:
        place(g_fingers[ev.finger], ev.wx, ev.wy);
        break;
      case Kind::up: {
        Finger& f = g_fingers[ev.finger];
        // An up without a down (the press began before a reset) is dropped.
        if (!f.down) break;
        f.down = false;
        f.released = true;
        // After a down and an up in one frame, down is false, pressed and released are both true,
        // and the position is that of the up.
        place(f, ev.wx, ev.wy);
        break;
      }
      case Kind::back:
        g_back = true;
        break;
      case Kind::key_down:
        g_keys_pressed.insert(ev.key);
        g_keys_down.insert(ev.key);
        break;
      case Kind::key_up:
        // The key stays in g_keys_pressed, so a press and release within one frame is still seen
        // by key_pressed.
        g_keys_down.erase(ev.key);
        break;
      case Kind::key_tap:
        g_keys_pressed.insert(ev.key);
        break;
    }
  }
}

void reset() {
  {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
  }
  g_fingers = {};
  g_back = false;
  g_keys_pressed.clear();
  g_keys_down.clear();
  // Touches still on the glass lose their slots, so their later motions and ups are ignored until
  // they go down anew.
  g_touch_used = {};
}

}  // namespace eng::input
