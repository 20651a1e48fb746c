// Core object model: instances, events, alarms, paths, rooms and the frame.
//
// Frame order (one call of `frame()`, 60 a second):
//   1. input snapshot is taken (input module)
//   2. asynchronous events queued since the last frame are delivered
//      (`on_async`) to every active instance, in creation order
//   3. begin step (`on_begin_step`)
//   4. alarms: every alarm above 0 counts down by one; one that reaches 0 is
//      set to -1 and its `on_alarm(n)` runs (alarms 0..11 in order). An
//      alarm set to 0 counts as one set to 1: it runs at the next alarm pass
//      (a delay of 0 frames is never lost); a negative alarm is off.
//   5. step (`on_step`)
//   6. motion: `hspeed`/`vspeed` are added to the position, then paths move
//      their instance (the path position overrides the step's own move) and
//      `on_path_end` runs where a path finished; then sprite and skeletal
//      animation advance by `image_speed` and `on_animation_end(name)` runs
//      where an animation reached its end; then particle systems with
//      automatic update and the liquid particles move one step
//   7. end step (`on_end_step`)
//   8. drawing into the application surface: `on_draw` of every visible
//      instance by depth (larger depth first, so smaller depth is nearer;
//      depths are real numbers; ties in creation order; automatic particle systems after the
//      instances of their depth), then `on_draw_end` in the same order
//   9. the application surface is drawn letterboxed into the window (unless
//      switched off), then `on_post_draw` (window target), then `on_draw_gui`
//      (GUI layer over everything), then the frame is presented
//  10. a room change requested during the frame takes effect (see below)
//  11. instances destroyed during the frame are freed
//
// Every pass works on a snapshot of the instances taken when the pass starts:
// instances created during a pass get their creation at once but join the
// next pass; instances destroyed during a pass get no further events.
//
// Room changes: `room_goto` and `room_restart` only request the change. It
// takes effect after the frame in which it was requested has been presented
// (step 10), so the code after the call, and the rest of the frame, still run
// in the old room. Then: `on_room_end` for every instance of the old room and
// every persistent instance; the old room's non-persistent instances are
// discarded without destroy events (or, when the room is marked persistent,
// held with all their state); the new room's placed instances are created in
// order (or its held instances come back without creation), its creation code
// runs (fresh rooms only), and `on_room_start` runs for every instance. A
// second request in the same frame replaces the first.
//
// Held room: a room marked persistent keeps its instances while another room
// runs. Held instances are frozen (no events, alarms, paths or animation) and
// invisible to every query, handle lookup and callback until their room is
// entered again. The room's particle systems and liquid particles are held
// with it (particles.h).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/types.h"

namespace eng {

class Instance;
struct SkeletonState;  // skeletal animation state of an instance (skeleton.h)

// Weak handle of an instance: never dangles. Ids are never reused.
struct Handle {
  uint32_t id = 0;
  constexpr bool operator==(const Handle&) const = default;
  constexpr explicit operator bool() const { return id != 0; }
};

// The live, active instance behind a handle, or nullptr when it was destroyed,
// discarded by a room change or is held in a room that is not running.
Instance* resolve(Handle h);

// Typed weak handle. `get()` is nullptr once the instance is gone; `->` on a
// gone instance stops the program with a message instead of touching freed
// memory.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const T* p);  // NOLINT: implicit from a pointer is intended
  explicit Ref(Handle h) : h_(h) {}
  T* get() const;
  T* operator->() const;
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  Handle handle() const { return h_; }
  void reset() { h_ = {}; }
  bool operator==(const Ref& o) const { return h_ == o.h_; }

 private:
  Handle h_{};
};

[[noreturn]] void fatal_dead_handle(const char* type);

enum class PathEnd { stop, restart };

struct PathPoint {
  double x = 0, y = 0;
  double speed = 100;  // speed factor in percent of the path speed
};

// A multi-point open path. Speed between points is interpolated by distance
// from the points' speed factors.
struct Path {
  std::vector<PathPoint> points;
  double length() const;
  // Position and speed factor (0..1 scale, 1 = 100 %) at fraction t (0..1).
  PathPoint at(double t) const;
};

// Base of every game object.
class Instance {
 public:
  Instance();
  virtual ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  Handle id() const { return id_; }
  // Creation serial: later creations have larger numbers.
  uint64_t serial() const { return serial_; }
  bool destroyed() const { return destroyed_; }
  // Destroys this instance: its `on_destroy` runs at once (once), it drops out
  // of every query and handle lookup at once, and its memory is freed after
  // the frame, so the running handler finishes safely.
  void destroy(bool run_destroy_event = true);

  // ---- built-in fields -----------------------------------------------
  double x = 0, y = 0;
  double xstart = 0, ystart = 0;
  double xprevious = 0, yprevious = 0;
  double hspeed = 0, vspeed = 0;
  // Drawing and touch order: the smaller, the nearer the viewer. A real
  // number, so an instance can sit just behind another (depth + 0.1); equal
  // depths keep creation order.
  double depth = -1;
  bool visible = true;
  bool persistent = false;

  SpriteId sprite_index{};
  SpriteId mask_index{};  // invalid: the mask is the drawn sprite
  double image_index = 0;
  double image_speed = 1;  // frames (or skeletal frames) per game frame
  double image_xscale = 1, image_yscale = 1;
  double image_angle = 0;  // degrees, counter-clockwise
  double image_alpha = 1;
  Color image_blend = kWhite;

  std::array<int, 12> alarm;  // frames left (0 runs like 1); -1 is off

  // ---- paths -------------------------------------------------------------
  // Starts a path (replacing any running one). `speed` is in room units per
  // frame at 100 %. With `absolute` false the path is moved so that its first
  // point is at the instance's position.
  void path_start(const Path& path, double speed, PathEnd end = PathEnd::stop, bool absolute = true);
  // A straight glide from the current position to (tx, ty) at `speed` units
  // per frame. A glide of zero length ends (path end event) at the next motion
  // pass.
  void glide_to(double tx, double ty, double speed);
  void path_end();  // stops the path without the path end event
  bool path_running() const { return path_ != nullptr; }
  double path_position() const { return path_pos_; }  // 0..1
  double path_speed = 0;

  // ---- skeletal animation state (owned; see skeleton.h) -------------------
  SkeletonState* skeleton();  // created on first use for a skeletal sprite
  std::unique_ptr<SkeletonState, void (*)(SkeletonState*)> skel_{nullptr, nullptr};

  // Draws the instance's sprite (bitmap or skeletal) at its transform.
  void draw_self();

  // ---- events ------------------------------------------------------------
  virtual void on_create() {}
  virtual void on_destroy() {}
  virtual void on_begin_step() {}
  virtual void on_step() {}
  virtual void on_end_step() {}
  virtual void on_alarm(int /*n*/) {}
  virtual void on_draw() { draw_self(); }
  virtual void on_draw_end() {}
  virtual void on_post_draw() {}
  virtual void on_draw_gui() {}
  virtual void on_room_start() {}
  virtual void on_room_end() {}
  virtual void on_animation_end(const std::string& /*animation*/) {}
  virtual void on_path_end() {}
  virtual void on_user(int /*n*/) {}
  // kind names the sender ("ads", "assets", "promo", "http", ...).
  virtual void on_async(const std::string& /*kind*/, const nlohmann::json& /*map*/) {}

  // Runs user event n (convenience for callbacks).
  void user_event(int n) { on_user(n); }

 private:
  friend class World;
  Handle id_{};
  uint64_t serial_ = 0;
  bool destroyed_ = false;
  bool destroy_event_done_ = false;
  int room_ = kNone;  // room the instance lives in (kNone for persistent)
  std::unique_ptr<Path> path_;
  double path_pos_ = 0;
  PathEnd path_end_action_ = PathEnd::stop;
  bool path_zero_length_ = false;
};

// ---- rooms -------------------------------------------------------------

struct RoomDef {
  int id = 0;
  std::string name;
  int width = 1024;
  int height = 575;
  Color background = kBlack;
  // Placed instances, created in order when the room is entered fresh.
  std::vector<std::function<void()>> placed;
  // Creation code: after the placed instances' creation, before room start.
  std::function<void()> creation_code;
};

void room_define(RoomDef def);
const RoomDef* room_def(int id);
int room_by_name(const std::string& name);  // kNone when unknown
int room_current();                          // kNone before the first room
const std::string& room_name(int id);
int room_width();
int room_height();
// Requests a change to `id` (see the rule in the header comment).
void room_goto(int id);
// Requests a fresh start of the current room (creation again).
void room_restart();
bool room_change_pending();
// A room marked persistent is held (not discarded) when left.
void room_set_persistent(int id, bool persistent);
bool room_is_persistent(int id);

// ---- instances ---------------------------------------------------------

namespace detail {
Instance* adopt(std::unique_ptr<Instance> inst, double x, double y, double depth, bool depth_given);
std::vector<Instance*> snapshot();  // active, alive instances in creation order
}  // namespace detail

// Creates an instance of T at (x, y) on depth -1 (or `depth`). Its creation
// runs inside this call; the returned pointer stays valid until the end of
// the frame even when the instance destroys itself during creation (keep a
// Ref for anything longer).
template <class T, class... Args>
T* instance_create(double x, double y, Args&&... args) {
  auto p = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = p.get();
  detail::adopt(std::move(p), x, y, -1, false);
  return raw;
}
template <class T, class... Args>
T* instance_create_depth(double x, double y, double depth, Args&&... args) {
  auto p = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = p.get();
  detail::adopt(std::move(p), x, y, depth, true);
  return raw;
}

// Every active instance of T or a descendant of T, in creation order.
template <class T>
std::vector<T*> instances() {
  std::vector<T*> out;
  for (Instance* i : detail::snapshot())
    if (auto* t = dynamic_cast<T*>(i)) out.push_back(t);
  return out;
}
template <class T>
int instance_count() {
  return static_cast<int>(instances<T>().size());
}
template <class T>
bool instance_exists() {
  for (Instance* i : detail::snapshot())
    if (dynamic_cast<T*>(i)) return true;
  return false;
}
template <class T>
T* instance_first() {
  for (Instance* i : detail::snapshot())
    if (auto* t = dynamic_cast<T*>(i)) return t;
  return nullptr;
}
template <class T>
T* instance_nearest(double px, double py) {
  T* best = nullptr;
  double bd = 0;
  for (T* t : instances<T>()) {
    double d = (t->x - px) * (t->x - px) + (t->y - py) * (t->y - py);
    if (!best || d < bd) best = t, bd = d;
  }
  return best;
}
// Runs fn on every active instance of T; tolerates creation and destruction
// inside fn (destroyed ones are skipped, new ones are not visited).
template <class T, class F>
void with(F&& fn) {
  for (T* t : instances<T>())
    if (!t->destroyed()) fn(*t);
}
// Destroys every active instance of T.
template <class T>
void instance_destroy_all() {
  with<T>([](T& t) { t.destroy(); });
}

// ---- asynchronous events -------------------------------------------------

// Queues an asynchronous event; delivered at the start of the next frame.
// Safe to call from any thread.
void post_async(const std::string& kind, nlohmann::json map);

// ---- the frame -------------------------------------------------------------

// The room a run starts in (the first frame enters it).
void set_first_room(int id);
uint64_t frame_number();  // frames completed since start
// The frame loop itself (frame() and its hooks) is the runner's:
// engine/frame_loop.h.

// Frees every instance and room definition (tests and shutdown).
void world_reset();

// ---- template bodies --------------------------------------------------------

template <class T>
Ref<T>::Ref(const T* p) : h_(p ? p->id() : Handle{}) {}

template <class T>
T* Ref<T>::get() const {
  return dynamic_cast<T*>(resolve(h_));
}

template <class T>
T* Ref<T>::operator->() const {
  T* p = get();
  if (!p) fatal_dead_handle(typeid(T).name());
  return p;
}

}  // namespace eng
