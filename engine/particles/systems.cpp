// Particle types, systems and emitters: creation, update and queries.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal.h"

namespace eng::fx {
namespace detail {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Counters start at 1 and only go up, so id 0 names no record and can stand for "no type" in an
// emitter. The records sit behind unique_ptr, so their addresses hold while the maps change; pools
// keep raw TypeRec pointers and rely on that.
struct Registry {
  uint32_t next_system = 1, next_type = 1, next_emitter = 1;
  int room = kNone;  // the room running now
  std::map<uint32_t, std::unique_ptr<SystemRec>> systems;  // creation order = id order
  std::map<uint32_t, std::unique_ptr<TypeRec>> types;
};
Registry& reg() {
  static Registry r;
  return r;
}

// Takes a null system so that callers can pass the result of find_system straight in.
EmitterRec* find_emitter(SystemRec* s, EmitterId em) {
  if (!s) return nullptr;
  auto it = s->emitters.find(em.id);
  return it == s->emitters.end() ? nullptr : &it->second;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Life fraction in [0, 1].
double life_t(const Pool& p, size_t i) {
  // A life of 0 or less counts as finished, which also avoids dividing by zero. Age 15 of life 60
  // gives 0.25.
  return p.life[i] > 0 ? std::clamp(static_cast<double>(p.age[i]) / p.life[i], 0.0, 1.0) : 1.0;
}

// Appends one entry to each array of the pool. Index i names the same particle in all of them, so
// an array left out here would put the rest out of step. A fixed_rgb of 0 means the colour comes
// from the type. The order of the random draws is part of what a seed reproduces.
void spawn(SystemRec& s, double x, double y, const TypeRec& t, uint32_t fixed_rgb) {
  const ParticleType& d = t.def;
  Pool& p = s.p;
  int lmin = std::min(d.life_min, d.life_max), lmax = std::max(d.life_min, d.life_max);
  p.type.push_back(&t);
  p.x.push_back(x);
  p.y.push_back(y);
  p.life.push_back(random_int(lmin, lmax));
  p.age.push_back(0);
  p.size.push_back(std::max(0.0, random_range(d.size.min, d.size.max)));
  p.speed.push_back(std::max(0.0, random_range(d.speed.min, d.speed.max)));
  p.dir.push_back(random_range(d.direction.min, d.direction.max));
  p.angle.push_back(random_range(d.orientation.min, d.orientation.max));
  // The wiggle start is a fraction of a turn and the rate is in turns per step, so one full swing
  // takes between 4 and 12 steps.
  p.wphase.push_back(static_cast<float>(random01()));
  p.wrate.push_back(static_cast<float>(random_range(1.0 / 12.0, 1.0 / 4.0)));
  p.frame0.push_back(d.random_frame ? static_cast<float>(random01()) : 0.0f);
  p.fixed_rgb.push_back(fixed_rgb);
}

// The two corners may come in either order.
void sample_region(const EmitterRec& e, double* x, double* y) {
  switch (e.shape) {
    case Shape::line: {
      // One draw serves both coordinates, which keeps the point on the segment: from (0,0) to
      // (10,20), t = 0.25 gives (2.5,5).
      double t = random01();
      *x = lerp(e.x1, e.x2, t);
      *y = lerp(e.y1, e.y2, t);
      return;
    }
    case Shape::box:
      *x = random_range(std::min(e.x1, e.x2), std::max(e.x1, e.x2));
      *y = random_range(std::min(e.y1, e.y2), std::max(e.y1, e.y2));
      return;
    case Shape::ellipse: {
      // Uniform over the area: radius by the square root.
      double r = std::sqrt(random01());
      // The ellipse fills the rectangle between the corners: (0,0) and (100,40) give centre
      // (50,20) and radii 50 and 20. Without the root, half of the points would land in the inner
      // quarter of the area.
      double a = 2 * std::numbers::pi * random01();
      *x = (e.x1 + e.x2) / 2 + r * std::cos(a) * std::abs(e.x2 - e.x1) / 2;
      *y = (e.y1 + e.y2) / 2 + r * std::sin(a) * std::abs(e.y2 - e.y1) / 2;
      return;
    }
  }
}

void emit(SystemRec& s, const EmitterRec& e, const TypeRec& t, int count) {
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    sample_region(e, &x, &y);
    spawn(s, x, y, t, 0);
  }
}

// Removes the particles for which drop(i) holds, keeping the order.
template <class F>
void compact(Pool& p, F&& drop) {
  // w never passes i, so drop(i) still sees the entry as it was before compacting. With five
  // entries and 1 and 3 dropped, 2 moves to 1, 4 moves to 2, and the pool is cut to 3.
  size_t n = p.size_(), w = 0;
  for (size_t i = 0; i < n; ++i) {
    if (drop(i)) continue;
    if (w != i) p.move(i, w);
    ++w;
  }
  p.truncate(w);
}

// One step: age and move the living particles, close the gaps left by the dead, then let the
// streams emit. Particles emitted here keep age 0 and their emitted place until the next step.
void step_system(SystemRec& s) {
  Pool& p = s.p;
  size_t n = p.size_(), w = 0;
  for (size_t i = 0; i < n; ++i) {
    // Ageing comes first, so a particle of life n moves n - 1 times and one of life 1 goes in its
    // first step. A skipped entry is overwritten by a later survivor or cut off by truncate.
    if (++p.age[i] >= p.life[i]) continue;
    const ParticleType& d = p.type[i]->def;
    // The wiggle bends this step's movement only. The stored speed and direction stay as they
    // were, so swings do not add up.
    double sp = std::max(0.0, wiggle_value(p, i, p.speed[i], d.speed.wiggle));
    double dr = wiggle_value(p, i, p.dir[i], d.direction.wiggle) * kDeg;
    p.x[i] += std::cos(dr) * sp;
    // Minus, because y runs against the angle: direction 90 lowers y.
    p.y[i] -= std::sin(dr) * sp;

    double ns = p.speed[i] + d.speed.incr;
    // A falling speed stops at 0 instead of turning into backward movement.
    p.speed[i] = d.speed.incr < 0 ? std::max(0.0, ns) : ns;
    p.dir[i] += d.direction.incr;
    double nz = p.size[i] + d.size.incr;
    p.size[i] = std::max(0.0, nz);
    p.angle[i] += d.orientation.incr;
    // Speed and direction become a vector, gravity is added, and the sum is turned back. Speed 3
    // at direction 0 with gravity 4 at 270 gives vx 3 and vy 4, so speed 5 and direction about
    // -53. The result counts from the next step, as the position has already moved.
    if (d.gravity != 0) {
      double a = p.dir[i] * kDeg, g = d.gravity_direction * kDeg;
      double vx = std::cos(a) * p.speed[i] + std::cos(g) * d.gravity;
      double vy = -std::sin(a) * p.speed[i] - std::sin(g) * d.gravity;
      p.speed[i] = std::hypot(vx, vy);
      // A zero vector has no direction, so the old one is kept.
      if (p.speed[i] > 0) p.dir[i] = std::atan2(-vy, vx) / kDeg;
    }
    if (w != i) p.move(i, w);
    ++w;
  }
  // Must come before the emitters run, since spawn appends behind whatever the arrays still hold.
  p.truncate(w);

  // A positive stream_count is the number emitted per step. A negative one is a chance: -4 emits
  // one particle with probability 1/4, and -1 emits one in each step.
  for (auto& [id, e] : s.emitters) {
    if (e.stream_count == 0) continue;
    TypeRec* t = find_type(e.stream_type);
    if (!t) continue;
    if (e.stream_count > 0) {
      emit(s, e, *t, e.stream_count);
    } else if (random01() * -e.stream_count < 1.0) {
      emit(s, e, *t, 1);
    }
  }
}

}  // namespace

void Pool::clear() { truncate(0); }

// This list, the one in move and the pushes in spawn must name the same arrays.
void Pool::truncate(size_t n) {
  type.resize(n);
  x.resize(n), y.resize(n);
  speed.resize(n), dir.resize(n);
  size.resize(n), angle.resize(n);
  wphase.resize(n), wrate.resize(n);
  frame0.resize(n);
  age.resize(n), life.resize(n);
  fixed_rgb.resize(n);
}

void Pool::move(size_t from, size_t to) {
  type[to] = type[from];
  x[to] = x[from], y[to] = y[from];
  speed[to] = speed[from], dir[to] = dir[from];
  size[to] = size[from], angle[to] = angle[from];
  wphase[to] = wphase[from], wrate[to] = wrate[from];
  frame0[to] = frame0[from];
  age[to] = age[from], life[to] = life[from];
  fixed_rgb[to] = fixed_rgb[from];
}

// The registry keeps ownership. The pointer holds until the system is destroyed, by id, with its
// room or by reset_all.
SystemRec* find_system(ParticleSystemId ps) {
  auto& m = reg().systems;
  auto it = m.find(ps.id);
  return it == m.end() ? nullptr : it->second.get();
}

const std::map<uint32_t, std::unique_ptr<SystemRec>>& all_systems() { return reg().systems; }

int current_room() { return reg().room; }

TypeRec* find_type(uint32_t id) {
  auto& m = reg().types;
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second.get();
}

// A sine swing around base, computed from age and the particle's own phase and rate, so asking
// again within a step gives the same value. Base 10, wiggle 2, phase 0, rate 0.25 and age 1 make a
// quarter turn and give 12.
double wiggle_value(const Pool& p, size_t i, double base, double wiggle) {
  if (wiggle == 0) return base;
  double turns = p.wphase[i] + p.age[i] * static_cast<double>(p.wrate[i]);
  return base + wiggle * std::sin(2 * std::numbers::pi * turns);
}

Color particle_color(const Pool& p, size_t i) {
  // A fixed colour carries a marker bit above the red byte, so black is not 0 either. The casts
  // below drop the marker.
  if (p.fixed_rgb[i]) {
    uint32_t c = p.fixed_rgb[i];
    return Color(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
  }
  const ParticleType& d = p.type[i]->def;
  if (d.color_stages <= 1) return d.color[0];
  double t = life_t(p, i);
  Color a = d.color[0], b = d.color[1];
  // Three stages split the life in two halves: t = 0.75 becomes 0.5 between the second and third
  // colours.
  if (d.color_stages >= 3) {
    if (t < 0.5) {
      t *= 2;
    } else {
      a = d.color[1], b = d.color[2], t = t * 2 - 1;
    }
  }
  // Rounds to the nearest value. With t within 0 to 1 the result stays between u and v and fits a
  // byte.
  auto mix = [t](uint8_t u, uint8_t v) { return static_cast<uint8_t>(std::lround(lerp(u, v, t))); };
  return Color(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

double particle_alpha(const Pool& p, size_t i) {
  const ParticleType& d = p.type[i]->def;
  if (d.alpha_stages <= 1) return d.alpha[0];
  double t = life_t(p, i);
  if (d.alpha_stages == 2) return lerp(d.alpha[0], d.alpha[1], t);
  // At t = 0.5 both halves yield the middle alpha, so there is no jump.
  return t < 0.5 ? lerp(d.alpha[0], d.alpha[1], t * 2) : lerp(d.alpha[1], d.alpha[2], t * 2 - 1);
}

// frame0 is a start offset as a fraction of the frames. A stretched animation runs through them
// once per life, any other advances one frame per step. With 8 frames, frame0 0.4 and age 6, the
// start is 3, the sum 9 and the wrapped result 1.
double particle_frame(const Pool& p, size_t i, int frames) {
  if (frames <= 1) return 0;
  const ParticleType& d = p.type[i]->def;
  double f = std::floor(p.frame0[i] * frames);
  if (d.animate) {
    if (d.stretch)
      f += std::floor(life_t(p, i) * frames);
    else
      f += p.age[i];
  }
  return std::fmod(f, frames);
}

}  // namespace detail

using namespace detail;

// ---- types ------------------------------------------------------------------

ParticleTypeId type_create(const ParticleType& def) {
  auto& r = reg();
  auto t = std::make_unique<TypeRec>();
  t->id = r.next_type++;
  // The room running now owns the type; free_room destroys it along with that room.
  t->room = r.room;
  t->def = def;
  // The id is read before the move, which leaves t empty.
  uint32_t id = t->id;
  r.types.emplace(id, std::move(t));
  return ParticleTypeId{id};
}

bool type_exists(ParticleTypeId t) { return find_type(t.id) != nullptr; }

// Points at the live definition: a change made through it reaches living particles too, as they
// read their type at each step.
ParticleType* type_get(ParticleTypeId t) {
  TypeRec* r = find_type(t.id);
  return r ? &r->def : nullptr;
}

// Pools hold raw pointers to the type, so its particles must be gone from each system before the
// record is erased.
void type_destroy(ParticleTypeId t) {
  TypeRec* rec = find_type(t.id);
  if (!rec) return;
  for (auto& [id, s] : reg().systems) {
    compact(s->p, [&](size_t i) { return s->p.type[i] == rec; });
    // Streams of this type stop, but their emitters stay and can be given another type.
    for (auto& [eid, e] : s->emitters)
      if (e.stream_type == t.id) e.stream_count = 0, e.stream_type = 0;
  }
  reg().types.erase(t.id);
}

// ---- systems ----------------------------------------------------------------

ParticleSystemId system_create(int depth) {
  auto& r = reg();
  auto s = std::make_unique<SystemRec>();
  s->id = r.next_system++;
  s->room = r.room;
  s->depth = depth;
  uint32_t id = s->id;
  r.systems.emplace(id, std::move(s));
  return ParticleSystemId{id};
}

bool system_exists(ParticleSystemId ps) { return find_system(ps) != nullptr; }
int system_room(ParticleSystemId ps) {
  auto* s = find_system(ps);
  return s ? s->room : kNone;
}
bool system_held(ParticleSystemId ps) {
  auto* s = find_system(ps);
  return s && s->held;
}
void system_destroy(ParticleSystemId ps) { reg().systems.erase(ps.id); }

void system_set_depth(ParticleSystemId ps, int depth) {
  if (auto* s = find_system(ps)) s->depth = depth;
}
int system_depth(ParticleSystemId ps) {
  auto* s = find_system(ps);
  return s ? s->depth : 0;
}
void system_set_position(ParticleSystemId ps, double x, double y) {
  if (auto* s = find_system(ps)) s->ox = x, s->oy = y;
}
void system_set_automatic_update(ParticleSystemId ps, bool on) {
  if (auto* s = find_system(ps)) s->auto_update = on;
}
void system_set_automatic_draw(ParticleSystemId ps, bool on) {
  if (auto* s = find_system(ps)) s->auto_draw = on;
}

// Steps at once, whether or not the system updates automatically or is held.
void system_update(ParticleSystemId ps) {
  if (auto* s = find_system(ps)) step_system(*s);
}

void system_clear(ParticleSystemId ps) {
  if (auto* s = find_system(ps)) s->p.clear();
}

int particle_count(ParticleSystemId ps) {
  auto* s = find_system(ps);
  return s ? static_cast<int>(s->p.size_()) : 0;
}

void particle_create(ParticleSystemId ps, double x, double y, ParticleTypeId type, int n) {
  auto* s = find_system(ps);
  auto* t = find_type(type.id);
  if (!s || !t) return;
  for (int i = 0; i < n; ++i) spawn(*s, x, y, *t, 0);
}

void particle_create_color(ParticleSystemId ps, double x, double y, ParticleTypeId type, Color c, int n) {
  auto* s = find_system(ps);
  auto* t = find_type(type.id);
  if (!s || !t) return;
  // The marker bit keeps black apart from 0, which spawn's callers use for "no fixed colour".
  uint32_t rgb = 0x01000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  for (int i = 0; i < n; ++i) spawn(*s, x, y, *t, rgb);
}

// A copy of the current state with wiggle applied. Positions are the particles' own; the system's
// offset is not added.
std::vector<ParticleInfo> particles(ParticleSystemId ps) {
  std::vector<ParticleInfo> out;
  auto* s = find_system(ps);
  if (!s) return out;
  const Pool& p = s->p;
  out.reserve(p.size_());
  for (size_t i = 0; i < p.size_(); ++i) {
    const ParticleType& d = p.type[i]->def;
    ParticleInfo inf;
    inf.x = p.x[i];
    inf.y = p.y[i];
    inf.speed = p.speed[i];
    inf.direction = p.dir[i];
    double sz = std::max(0.0, wiggle_value(p, i, p.size[i], d.size.wiggle));
    inf.xscale = sz * d.xscale;
    inf.yscale = sz * d.yscale;
    inf.angle = wiggle_value(p, i, p.angle[i], d.orientation.wiggle) + (d.orientation_relative ? p.dir[i] : 0);
    inf.frame_phase = p.frame0[i];
    inf.color = particle_color(p, i);
    inf.alpha = particle_alpha(p, i);
    inf.age = p.age[i];
    inf.life = p.life[i];
    inf.type = ParticleTypeId{p.type[i]->id};
    out.push_back(inf);
  }
  return out;
}

// ---- emitters -----------------------------------------------------------------

EmitterId emitter_create(ParticleSystemId ps) {
  auto* s = find_system(ps);
  if (!s) return {};
  // The counter is shared by all systems, so an emitter id looked up in the wrong system finds
  // nothing.
  uint32_t id = reg().next_emitter++;
  s->emitters.emplace(id, EmitterRec{});
  return EmitterId{id};
}

bool emitter_exists(ParticleSystemId ps, EmitterId em) { return find_emitter(find_system(ps), em) != nullptr; }

void emitter_destroy(ParticleSystemId ps, EmitterId em) {
  if (auto* s = find_system(ps)) s->emitters.erase(em.id);
}

void emitter_destroy_all(ParticleSystemId ps) {
  if (auto* s = find_system(ps)) s->emitters.clear();
}

void emitter_region(ParticleSystemId ps, EmitterId em, Shape shape, double x1, double y1, double x2, double y2) {
  if (auto* e = find_emitter(find_system(ps), em)) {
    e->shape = shape;
    e->x1 = x1, e->y1 = y1, e->x2 = x2, e->y2 = y2;
  }
}

void emitter_burst(ParticleSystemId ps, EmitterId em, ParticleTypeId type, int count) {
  auto* s = find_system(ps);
  auto* e = find_emitter(s, em);
  auto* t = find_type(type.id);
  // A missing system gives a null e, so testing e covers s as well.
  if (e && t) emit(*s, *e, *t, count);
}

void emitter_stream(ParticleSystemId ps, EmitterId em, ParticleTypeId type, int count) {
  if (auto* e = find_emitter(find_system(ps), em)) {
    // An unknown type stops the stream rather than leaving the old one running.
    e->stream_type = find_type(type.id) ? type.id : 0;
    e->stream_count = e->stream_type ? count : 0;
  }
}

// ---- the frame ------------------------------------------------------------------

void update_all() {
  // Collect first: an update never creates or destroys systems, but keep the
  // loop independent of the container anyway.
  std::vector<SystemRec*> todo;
  for (auto& [id, s] : reg().systems)
    if (s->auto_update && !s->held) todo.push_back(s.get());
  for (SystemRec* s : todo) step_system(*s);
  liquid_update();
}

std::vector<int> auto_draw_depths() {
  std::vector<int> d;
  for (auto& [id, s] : reg().systems)
    if (s->auto_draw && !s->held) d.push_back(s->depth);
  // Sorting puts equal depths side by side, which std::unique needs: 0, 100, 0 becomes 100, 0.
  std::sort(d.begin(), d.end(), std::greater<int>());
  d.erase(std::unique(d.begin(), d.end()), d.end());
  return d;
}

// The id counters are not reset, so ids from before still find nothing afterwards.
void reset_all() {
  auto& r = reg();
  r.systems.clear();
  r.types.clear();
  r.room = kNone;
  liquid_clear();
  liquid_reset_held();
}

namespace {
// Destroys the types and systems of a room that is gone for good.
void free_room(int room) {
  auto& r = reg();
  std::erase_if(r.systems, [room](const auto& kv) { return kv.second->room == room; });
  std::vector<uint32_t> types;
  for (auto& [id, t] : r.types)
    if (t->room == room) types.push_back(id);
  // Uses the collected ids because type_destroy erases from the map that was being walked. Systems
  // of other rooms lose their particles of these types.
  for (uint32_t id : types) type_destroy(ParticleTypeId{id});
}
}  // namespace

// Holding a room freezes its systems: update_all and auto_draw_depths skip them until room_enter
// restores the room.
void room_leave(int room, bool held) {
  if (room == kNone) return;
  if (held) {
    for (auto& [id, s] : reg().systems)
      if (s->room == room) s->held = true;
  } else {
    free_room(room);
  }
  liquid_room_leave(room, held);
}

void room_enter(int room, bool restored) {
  // Set even for kNone, so that what is created from now on is tagged with the right owner.
  reg().room = room;
  if (room == kNone) return;
  if (restored) {
    for (auto& [id, s] : reg().systems)
      if (s->room == room) s->held = false;
  } else {
    // Must run before the room creates anything, since new records carry the same room number and
    // would be freed too.
    free_room(room);  // what a held copy of this room left behind
  }
  liquid_room_enter(room, restored);
}

}  // namespace eng::fx
