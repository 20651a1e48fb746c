// Instances, rooms and the frame loop. See core.h for the rules.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/particles.h"
#include "engine/skeleton.h"
#include "engine/frame_loop.h"

namespace eng {

// Runs the instances and rooms. Each instance is owned by a unique_ptr in active, in held while
// its room is held, or briefly in graveyard; all other pointers to it are borrowed. Destroying
// sets a flag and drops the handle from live, while the object stays allocated until collect(),
// change_room() or reset(). That is why event code may destroy any instance, itself included,
// during a loop over a snapshot. frame() runs the event phases in a fixed order, and a requested
// room change waits until the frame has been presented.
class World {
 public:
  std::vector<std::unique_ptr<Instance>> active;  // creation order
  std::unordered_map<uint32_t, Instance*> live;   // alive and active only
  // Instances of persistent rooms that have been left, by room id. They are not in live, so their
  // handles resolve to null until the room is entered again.
  std::map<int, std::vector<std::unique_ptr<Instance>>> held;
  std::vector<std::unique_ptr<Instance>> graveyard;
  // reset() leaves both counters running, so a handle from before a reset does not name a new
  // instance, short of the 32-bit id wrapping.
  uint32_t next_id = 1;
  uint64_t next_serial = 1;

  std::map<int, RoomDef> rooms;
  std::set<int> persistent_rooms;
  int current = kNone;
  int first_room = kNone;
  bool started = false;
  bool change_pending = false;
  int pending_room = kNone;

  uint64_t frames = 0;
  FrameHooks hooks;
  std::vector<std::function<void(int)>> room_listeners;

  // Guards async_queue alone, so post_async() can append from another thread while the frame loop
  // runs. The other fields have no lock.
  std::mutex async_mu;
  std::vector<std::pair<std::string, nlohmann::json>> async_queue;

  // Loops go over this copy because an event may create instances, and push_back could move the
  // storage of active. New instances wait for the next snapshot; destroyed ones stay in this one,
  // so callers test destroyed_ again at each turn.
  std::vector<Instance*> snapshot() const {
    std::vector<Instance*> out;
    out.reserve(active.size());
    for (const auto& p : active)
      if (!p->destroyed_) out.push_back(p.get());
    return out;
  }

  Instance* adopt(std::unique_ptr<Instance> inst, double x, double y, double depth, bool depth_given) {
    Instance* raw = inst.get();
    raw->id_ = Handle{next_id++};
    raw->serial_ = next_serial++;
    raw->x = raw->xstart = raw->xprevious = x;
    raw->y = raw->ystart = raw->yprevious = y;
    if (depth_given) raw->depth = depth;
    raw->room_ = current;
    live[raw->id_.id] = raw;
    active.push_back(std::move(inst));
    // Runs last, so the handle already resolves and the position is set. The event may destroy the
    // instance; raw still points to it, since kill() frees nothing.
    raw->on_create();
    return raw;
  }

  void kill(Instance* i) {
    i->destroyed_ = true;
    live.erase(i->id_.id);
  }

  // Moves destroyed instances out of the active list and frees them.
  void collect() {
    // Stable, because the order of active is the creation order in which events run.
    auto it = std::stable_partition(active.begin(), active.end(),
                                    [](const std::unique_ptr<Instance>& p) { return !p->destroyed_; });
    for (auto j = it; j != active.end(); ++j) graveyard.push_back(std::move(*j));
    active.erase(it, active.end());
    graveyard.clear();
  }

  void enter_room(int id, bool allow_held) {
    current = id;
    auto h = held.find(id);
    fx::room_enter(id, allow_held && h != held.end());
    if (allow_held && h != held.end()) {
      // Back from being held: no creation, only room start.
      for (auto& p : h->second) {
        live[p->id_.id] = p.get();
        active.push_back(std::move(p));
      }
      held.erase(h);
      // Instances carried over from the last room come first in active and the held ones follow.
      // Sorting by serial restores creation order: carried 3, 9 and held 5, 7 become 3, 5, 7, 9.
      std::stable_sort(active.begin(), active.end(),
                       [](const std::unique_ptr<Instance>& a, const std::unique_ptr<Instance>& b) {
                         return a->serial_ < b->serial_;
                       });
    } else {
      held.erase(id);
      auto r = rooms.find(id);
      if (r != rooms.end()) {
        const RoomDef& def = r->second;
        // Placed instances come before the creation code, which can therefore find them.
        for (const auto& place : def.placed) place();
        if (def.creation_code) def.creation_code();
      }
    }
    for (Instance* i : snapshot())
      if (!i->destroyed_) i->on_room_start();
    for (auto& fn : room_listeners) fn(id);
  }

  void change_room() {
    // The flag is cleared and the target copied before any event runs. A room_goto() from
    // on_room_end, creation code or room start does not redirect this change; it stays pending
    // until the end of the next frame.
    change_pending = false;
    int target = pending_room;
    // Going to the current room counts as a restart, so even a persistent room is rebuilt and not
    // held.
    bool restart = target == current;
    for (Instance* i : snapshot())
      if (!i->destroyed_) i->on_room_end();
    bool hold = !restart && persistent_rooms.count(current) > 0;
    fx::room_leave(current, hold);
    std::vector<std::unique_ptr<Instance>> keep;
    std::vector<std::unique_ptr<Instance>> kept_for_room;
    for (auto& p : active) {
      if (p->destroyed_) {
        graveyard.push_back(std::move(p));
      } else if (p->persistent) {
        keep.push_back(std::move(p));
      } else if (hold) {
        // Leaves live without being marked destroyed, so the same handle works again once
        // enter_room() puts the instance back.
        live.erase(p->id_.id);
        kept_for_room.push_back(std::move(p));
      } else {
        // Discarded by the room change: no destroy event.
        kill(p.get());
        graveyard.push_back(std::move(p));
      }
    }
    // The loop left empty pointers behind in active. They must be gone before enter_room(),
    // because snapshot() dereferences each entry.
    active = std::move(keep);
    if (hold) held[current] = std::move(kept_for_room);
    graveyard.clear();
    enter_room(target, !restart);
  }

  void deliver_async() {
    std::vector<std::pair<std::string, nlohmann::json>> q;
    {
      // Held for the swap alone, so a handler can call post_async() without deadlock. What it
      // posts is delivered next frame.
      std::lock_guard<std::mutex> lock(async_mu);
      q.swap(async_queue);
    }
    for (auto& [kind, map] : q)
      for (Instance* i : snapshot())
        if (!i->destroyed_) i->on_async(kind, map);
  }

  void run_alarms() {
    for (Instance* i : snapshot()) {
      for (int n = 0; n < 12 && !i->destroyed_; ++n) {
        int& a = i->alarm[n];
        // Negative means off. An alarm of 2 drops to 1 on the first pass and fires on the second;
        // an alarm of 0 fires at once.
        if (a < 0 || (a > 0 && --a > 0)) continue;
        // Switched off before the event, so on_alarm() can set the alarm again. If the event sets
        // a higher-numbered alarm, that one already counts down in this pass.
        a = -1;
        i->on_alarm(n);
      }
    }
  }

  void motion() {
    std::vector<std::string> ended;
    for (Instance* i : snapshot()) {
      if (i->destroyed_) continue;
      i->xprevious = i->x;
      i->yprevious = i->y;
      i->x += i->hspeed;
      i->y += i->vspeed;
      // An instance on a path gets its position from the path, which overrides the hspeed and
      // vspeed step above. The path's end event may destroy the instance, hence the second check.
      advance_path(*i);
      if (i->destroyed_) continue;
      advance_animation(*i, ended);
    }
    fx::update_all();
  }

  static void advance_path(Instance& i) {
    if (!i.path_) return;
    bool finished = false;
    double len = i.path_->length();
    // A path without length would divide by zero below. It ends on its first step, even with
    // PathEnd::restart.
    if (i.path_zero_length_ || len <= 1e-9) {
      i.path_pos_ = 1;
      finished = true;
    } else {
      double factor = i.path_->at(i.path_pos_).speed / 100.0;
      // The point speed is a percentage of path_speed. With path_speed 4, point speed 100 and
      // length 200, the position grows by 0.02 a frame, so the path takes 50 frames.
      i.path_pos_ += i.path_speed * factor / len;
      // The tolerance catches sums that rounding leaves just short of 1.
      if (i.path_pos_ >= 1.0 - 1e-9) {
        if (i.path_end_action_ == PathEnd::restart) {
          // Keeps the overshoot, so 1.03 goes on from 0.03. No end event runs on a restart.
          i.path_pos_ = std::fmod(i.path_pos_, 1.0);
        } else {
          i.path_pos_ = 1;
          finished = true;
        }
      } else if (i.path_pos_ < 0) {
        // Moving backwards stops at the first point without ending the path.
        i.path_pos_ = 0;
      }
    }
    PathPoint p = i.path_->at(i.path_pos_);
    i.x = p.x;
    i.y = p.y;
    if (finished) {
      // Dropped before the event, so that a path started inside on_path_end() survives.
      i.path_.reset();
      i.on_path_end();
    }
  }

  static void advance_animation(Instance& i, std::vector<std::string>& ended) {
    if (!gfx::sprite_exists(i.sprite_index)) return;
    if (gfx::sprite_is_skeletal(i.sprite_index)) {
      if (!i.skeleton()) return;
      ended.clear();
      skel::advance(i, ended);
      for (const auto& name : ended) {
        if (i.destroyed_) break;
        i.on_animation_end(name);
      }
      return;
    }
    int frames = gfx::sprite_frames(i.sprite_index);
    if (frames <= 0 || i.image_speed == 0) return;
    i.image_index += i.image_speed;
    if (i.image_index >= frames) {
      // Keeps the fraction: with 8 frames, 7.5 plus speed 1 gives 8.5 and wraps to 0.5.
      i.image_index = std::fmod(i.image_index, frames);
      i.on_animation_end("");
    } else if (i.image_index < 0) {
      // Backwards, -0.25 of 8 frames becomes 7.75. An index of exactly -8 gives 8, which is out of
      // range, so the next line turns it into 0.
      i.image_index = std::fmod(i.image_index, frames) + frames;
      if (i.image_index >= frames) i.image_index = 0;
      i.on_animation_end("");
    }
  }

  void draw_pass() {
    std::vector<Instance*> order = snapshot();
    // Greater depths are drawn first and end up behind. Equal depths keep creation order.
    std::stable_sort(order.begin(), order.end(), [](Instance* a, Instance* b) { return a->depth > b->depth; });
    // Automatic particle systems draw among the instances by depth, after
    // the instances of the same depth.
    std::vector<int> fx_depths = fx::auto_draw_depths();
    std::sort(fx_depths.begin(), fx_depths.end(), std::greater<int>());
    fx_depths.erase(std::unique(fx_depths.begin(), fx_depths.end()), fx_depths.end());
    size_t next_fx = 0;
    // Merges the two sorted lists. With instances at 10 and 5 and particles at 10 and 7, the order
    // is instance 10, particles 10, particles 7, instance 5.
    for (Instance* i : order) {
      while (next_fx < fx_depths.size() && fx_depths[next_fx] > i->depth) fx::draw_all_at_depth(fx_depths[next_fx++]);
      if (!i->destroyed_ && i->visible) i->on_draw();
    }
    while (next_fx < fx_depths.size()) fx::draw_all_at_depth(fx_depths[next_fx++]);
    for (Instance* i : order)
      if (!i->destroyed_ && i->visible) i->on_draw_end();
  }

  // Each phase takes its own snapshot, so an instance created in one phase joins in from the next.
  template <class F>
  void each(F f) {
    for (Instance* i : snapshot())
      if (!i->destroyed_) f(i);
  }

  void frame() {
    if (!started) {
      started = true;
      if (first_room != kNone) enter_room(first_room, false);
      collect();
    }
    if (hooks.input) hooks.input();
    deliver_async();
    each([](Instance* i) { i->on_begin_step(); });
    run_alarms();
    each([](Instance* i) { i->on_step(); });
    motion();
    each([](Instance* i) { i->on_end_step(); });
    if (hooks.draw_begin) hooks.draw_begin();
    draw_pass();
    if (hooks.draw_window) hooks.draw_window();
    each([](Instance* i) { i->on_post_draw(); });
    each([](Instance* i) {
      if (i->visible) i->on_draw_gui();
    });
    if (hooks.present) hooks.present();
    // After presenting, so the old room completes its frame. The new room is created and started
    // here, and takes its first step next frame.
    if (change_pending) change_room();
    collect();
    ++frames;
    if (hooks.after_frame) hooks.after_frame();
  }

  // Instances go without destroy or room end events.
  void reset() {
    for (auto& p : active) kill(p.get());
    active.clear();
    held.clear();
    graveyard.clear();
    live.clear();
    rooms.clear();
    persistent_rooms.clear();
    current = kNone;
    first_room = kNone;
    started = false;
    change_pending = false;
    pending_room = kNone;
    frames = 0;
    hooks = {};
    room_listeners.clear();
    std::lock_guard<std::mutex> lock(async_mu);
    async_queue.clear();
  }
};

namespace {
World& world() {
  static World w;
  return w;
}
}  // namespace

// ---- handles ---------------------------------------------------------------

Instance* resolve(Handle h) {
  if (!h) return nullptr;
  auto& live = world().live;
  // Finds nothing for destroyed or held instances, and nothing for an instance inside its own
  // on_destroy().
  auto it = live.find(h.id);
  return it == live.end() ? nullptr : it->second;
}

void fatal_dead_handle(const char* type) {
  std::fprintf(stderr, "fatal: access through a handle of a gone instance (%s)\n", type);
  std::abort();
}

// ---- paths -------------------------------------------------------------------

double Path::length() const {
  double len = 0;
  for (size_t k = 1; k < points.size(); ++k)
    len += std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
  return len;
}

PathPoint Path::at(double t) const {
  if (points.empty()) return {};
  if (points.size() == 1 || t <= 0) return points.front();
  if (t >= 1) return points.back();
  // A distance along the line, used up segment by segment. For (0,0), (30,0), (30,10) and t 0.9 it
  // is 36; the first segment takes 30, and 6 of the next 10 gives (30,6).
  double target = t * length();
  for (size_t k = 1; k < points.size(); ++k) {
    const PathPoint& a = points[k - 1];
    const PathPoint& b = points[k];
    double seg = std::hypot(b.x - a.x, b.y - a.y);
    // The last segment also takes any excess left by rounding, and the clamp keeps the result on
    // its end point.
    if (target <= seg || k + 1 == points.size()) {
      double f = seg > 0 ? std::clamp(target / seg, 0.0, 1.0) : 1.0;
      return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.speed + (b.speed - a.speed) * f};
    }
    target -= seg;
  }
  return points.back();
}

// ---- instances ---------------------------------------------------------------

Instance::Instance() { alarm.fill(-1); }
Instance::~Instance() = default;

void Instance::destroy(bool run_destroy_event) {
  if (destroyed_) return;
  // Comes before the event, so a nested destroy() returns at once. After destroy(false), a later
  // call cannot run the event either.
  world().kill(this);
  if (run_destroy_event && !destroy_event_done_) {
    destroy_event_done_ = true;
    on_destroy();
  }
}

void Instance::path_start(const Path& path, double speed, PathEnd end, bool absolute) {
  // A private copy: the shift below leaves the caller's path alone. At (100,50), a path starting
  // at (20,20) is moved by (80,30).
  auto p = std::make_unique<Path>(path);
  if (!absolute && !p->points.empty()) {
    double ox = x - p->points.front().x, oy = y - p->points.front().y;
    for (auto& pt : p->points) pt.x += ox, pt.y += oy;
  }
  path_zero_length_ = p->points.size() < 2 || p->length() <= 1e-9;
  path_ = std::move(p);
  path_pos_ = 0;
  path_speed = speed;
  path_end_action_ = end;
}

void Instance::glide_to(double tx, double ty, double speed) {
  Path p;
  p.points = {{x, y, 100}, {tx, ty, 100}};
  path_start(p, speed, PathEnd::stop, true);
}

void Instance::path_end() {
  path_.reset();
  path_zero_length_ = false;
}

SkeletonState* Instance::skeleton() {
  if (!gfx::sprite_is_skeletal(sprite_index)) return nullptr;
  // A changed sprite_index replaces the state, so a returned pointer must not be kept across a
  // sprite change.
  if (!skel_ || skel::state_sprite(skel_.get()) != sprite_index) {
    skel_ = std::unique_ptr<SkeletonState, void (*)(SkeletonState*)>(skel::create_state(sprite_index),
                                                                      &skel::destroy_state);
  }
  return skel_.get();
}

void Instance::draw_self() {
  if (!gfx::sprite_exists(sprite_index)) return;
  if (gfx::sprite_is_skeletal(sprite_index)) {
    if (skeleton()) skel::draw_instance(*this);
    return;
  }
  gfx::draw_sprite(sprite_index, {image_index, x, y, image_xscale, image_yscale, image_angle, image_blend, image_alpha});
}

namespace detail {
Instance* adopt(std::unique_ptr<Instance> inst, double x, double y, double depth, bool depth_given) {
  return world().adopt(std::move(inst), x, y, depth, depth_given);
}
std::vector<Instance*> snapshot() { return world().snapshot(); }
}  // namespace detail

// ---- rooms ---------------------------------------------------------------------

void room_define(RoomDef def) {
  int id = def.id;
  world().rooms[id] = std::move(def);
}

const RoomDef* room_def(int id) {
  auto& r = world().rooms;
  auto it = r.find(id);
  return it == r.end() ? nullptr : &it->second;
}

int room_by_name(const std::string& name) {
  // The map is ordered by id, so the lowest id wins if names repeat.
  for (auto& [id, def] : world().rooms)
    if (def.name == name) return id;
  return kNone;
}

int room_current() { return world().current; }

const std::string& room_name(int id) {
  static const std::string none = "";
  const RoomDef* d = room_def(id);
  return d ? d->name : none;
}

int room_width() {
  const RoomDef* d = room_def(world().current);
  return d ? d->width : 1024;
}

int room_height() {
  const RoomDef* d = room_def(world().current);
  return d ? d->height : 575;
}

void room_goto(int id) {
  World& w = world();
  if (!w.rooms.count(id)) {
    std::fprintf(stderr, "room_goto: unknown room %d\n", id);
    return;
  }
  // Only noted here; a later request in the same frame replaces this one.
  w.change_pending = true;
  w.pending_room = id;
}

void room_restart() {
  World& w = world();
  w.change_pending = true;
  w.pending_room = w.current;
}

bool room_change_pending() { return world().change_pending; }

// Read when a room is left. Clearing it does not discard instances already held; the next entry
// still restores them.
void room_set_persistent(int id, bool persistent) {
  if (persistent)
    world().persistent_rooms.insert(id);
  else
    world().persistent_rooms.erase(id);
}

bool room_is_persistent(int id) { return world().persistent_rooms.count(id) > 0; }

// ---- async and frame ------------------------------------------------------------

void post_async(const std::string& kind, nlohmann::json map) {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.async_mu);
  w.async_queue.emplace_back(kind, std::move(map));
}

void set_frame_hooks(FrameHooks hooks) { world().hooks = std::move(hooks); }
void frame() { world().frame(); }
void set_first_room(int id) { world().first_room = id; }
uint64_t frame_number() { return world().frames; }
void on_room_entered(std::function<void(int)> fn) { world().room_listeners.push_back(std::move(fn)); }
void world_reset() { world().reset(); }

}  // namespace eng
