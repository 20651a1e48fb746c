// Particle effects: particle types, particle systems with emitters, and the
// liquid (foam) particles of the room.
//
// Units: positions in room units, speeds in room units per frame, angles and
// directions in degrees counter-clockwise on screen (0 = right, 90 = up;
// y grows downwards), life in frames.
//
// Random choices (start values, emitter positions) come from the engine's
// seeded random generator, so a seeded run reproduces the same effects.
//
// The frame loop calls `update_all()` once a frame in the motion pass. It
// steps every system with automatic update on (the default) and the liquid
// particles. Drawing is either automatic (`draw_all_at_depth` is called by
// the drawing pass at the system's depth) or done by the system's owner with
// `system_draw` after switching automatic drawing off.
//
// Handles are weak: ids are never reused, and every call with a destroyed or
// unknown handle does nothing (queries return 0 / false / empty).
//
// Rooms: every particle type and system belongs to the room that was running
// when it was made (to none before the first room), and the liquid particles
// with their settings belong to the room running now. While its room is held
// (a persistent room left for another, see core.h) a system is frozen: no
// automatic update, no automatic drawing; the held room's liquid particles
// and settings are put away and the room running meanwhile starts with none
// (and the same settings). When the held room comes back, its systems and
// liquid particles go on exactly where they stopped. When a room is left
// without being held, its types and systems are destroyed and the liquid
// particles cleared, so an owner discarded by a room change (which gets no
// destroy event) leaks nothing. The frame loop reports the room changes
// (`room_leave`, `room_enter`).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/types.h"

namespace eng::fx {

// ---- particle types ---------------------------------------------------------

// A value that starts at a random point of [min, max], changes by `incr`
// every frame and oscillates by up to +/- `wiggle` around that (each particle
// with its own phase and a period of a few frames).
struct Range {
  double min = 0, max = 0;
  double incr = 0;
  double wiggle = 0;
};

// The look and motion of a kind of particle. Build one with the chaining
// setters and register it with `type_create`:
//
//   auto t = fx::type_create(fx::ParticleType{}
//       .set_sprite(spr, false, false, true)
//       .set_size(0.05, 0.05, 0, 0.2)
//       .set_speed(15, 25, -1, 1)
//       .set_direction(150, 270, 2)
//       .set_life(5, 15));
struct ParticleType {
  // Picture. No sprite: a soft round dot 16 pixels across.
  SpriteId sprite{};
  bool animate = false;       // step through the frames, one per game frame
  bool stretch = false;       // with animate: the frames span the life once
  bool random_frame = false;  // start on a random frame
  // Size is a uniform scale factor (never below 0), times xscale / yscale.
  Range size{1, 1, 0, 0};
  double xscale = 1, yscale = 1;
  // Speed never drops below 0 through its increment.
  Range speed{0, 0, 0, 0};
  // Direction of motion; incr turns the particle every frame.
  Range direction{0, 0, 0, 0};
  // Gravity: `gravity` units per frame added to the velocity every frame,
  // pointing to `gravity_direction` (270 = down).
  double gravity = 0;
  double gravity_direction = 270;
  // Angle of the picture; relative adds the current direction of motion.
  Range orientation{0, 0, 0, 0};
  bool orientation_relative = false;
  // Colour: one colour, a fade from the first to the second over the life,
  // or a fade through three (second at half life).
  int color_stages = 1;
  std::array<Color, 3> color{kWhite, kWhite, kWhite};
  // Alpha, staged like colour.
  int alpha_stages = 1;
  std::array<double, 3> alpha{1, 1, 1};
  bool additive = false;  // additive blend, else normal
  int life_min = 100, life_max = 100;

  ParticleType& set_sprite(SpriteId s, bool animate_, bool stretch_, bool random_frame_) {
    sprite = s, animate = animate_, stretch = stretch_, random_frame = random_frame_;
    return *this;
  }
  ParticleType& set_size(double mn, double mx, double incr = 0, double wiggle = 0) {
    size = {mn, mx, incr, wiggle};
    return *this;
  }
  ParticleType& set_scale(double xs, double ys) {
    xscale = xs, yscale = ys;
    return *this;
  }
  ParticleType& set_speed(double mn, double mx, double incr = 0, double wiggle = 0) {
    speed = {mn, mx, incr, wiggle};
    return *this;
  }
  ParticleType& set_direction(double mn, double mx, double incr = 0, double wiggle = 0) {
    direction = {mn, mx, incr, wiggle};
    return *this;
  }
  ParticleType& set_gravity(double amount, double dir) {
    gravity = amount, gravity_direction = dir;
    return *this;
  }
  ParticleType& set_orientation(double mn, double mx, double incr = 0, double wiggle = 0, bool relative = false) {
    orientation = {mn, mx, incr, wiggle}, orientation_relative = relative;
    return *this;
  }
  ParticleType& set_color(Color c) {
    color = {c, c, c}, color_stages = 1;
    return *this;
  }
  ParticleType& set_color(Color c1, Color c2) {
    color = {c1, c2, c2}, color_stages = 2;
    return *this;
  }
  ParticleType& set_color(Color c1, Color c2, Color c3) {
    color = {c1, c2, c3}, color_stages = 3;
    return *this;
  }
  ParticleType& set_alpha(double a) {
    alpha = {a, a, a}, alpha_stages = 1;
    return *this;
  }
  ParticleType& set_alpha(double a1, double a2) {
    alpha = {a1, a2, a2}, alpha_stages = 2;
    return *this;
  }
  ParticleType& set_alpha(double a1, double a2, double a3) {
    alpha = {a1, a2, a3}, alpha_stages = 3;
    return *this;
  }
  ParticleType& set_blend(bool additive_) {
    additive = additive_;
    return *this;
  }
  ParticleType& set_life(int mn, int mx) {
    life_min = mn, life_max = mx;
    return *this;
  }
};

ParticleTypeId type_create(const ParticleType& def = {});
bool type_exists(ParticleTypeId t);
// The live definition: changes apply to existing particles from the next
// update or draw on. nullptr for a destroyed type.
ParticleType* type_get(ParticleTypeId t);
// Destroys the type and every particle of that type in every system.
void type_destroy(ParticleTypeId t);

// ---- systems ------------------------------------------------------------------

ParticleSystemId system_create(int depth = 0);
bool system_exists(ParticleSystemId ps);
// The room the system belongs to (kNone when made before the first room or
// when unknown).
int system_room(ParticleSystemId ps);
// Whether the system's room is held (the system is frozen).
bool system_held(ParticleSystemId ps);
// Destroys the system with its emitters and particles.
void system_destroy(ParticleSystemId ps);
// Depth: the system's place among the instances when drawn automatically
// (larger depth is drawn first, like instances).
void system_set_depth(ParticleSystemId ps, int depth);
int system_depth(ParticleSystemId ps);
// Offset added to every particle when drawn.
void system_set_position(ParticleSystemId ps, double x, double y);
// Automatic update (by `update_all`) and drawing (by `draw_all_at_depth`);
// both on for a new system.
void system_set_automatic_update(ParticleSystemId ps, bool on);
void system_set_automatic_draw(ParticleSystemId ps, bool on);
// One frame of the system: particles age (one whose age reaches its life is
// removed), move with their current speed and direction, then take their
// increments and gravity; then the emitters' streams emit.
void system_update(ParticleSystemId ps);
// Draws the system's particles, oldest first (needs the graphics context).
void system_draw(ParticleSystemId ps);
void system_clear(ParticleSystemId ps);  // removes every particle
int particle_count(ParticleSystemId ps);

// Creates n particles of a type at (x, y).
void particle_create(ParticleSystemId ps, double x, double y, ParticleTypeId type, int n = 1);
// Same, with the colour fixed to c (overrides the type's colours).
void particle_create_color(ParticleSystemId ps, double x, double y, ParticleTypeId type, Color c, int n = 1);

// A particle as seen from outside (tests, debugging, effects that follow a
// particle).
struct ParticleInfo {
  double x = 0, y = 0;
  double speed = 0, direction = 0;
  double xscale = 1, yscale = 1;  // size times the type's scale, wiggle included
  double angle = 0;
  double frame_phase = 0;  // random start frame as a fraction of the frames (0 unless random_frame)
  Color color = kWhite;
  double alpha = 1;
  int age = 0, life = 0;
  ParticleTypeId type{};
};
std::vector<ParticleInfo> particles(ParticleSystemId ps);

// ---- emitters -----------------------------------------------------------------

enum class Shape { line, box, ellipse };

EmitterId emitter_create(ParticleSystemId ps);
bool emitter_exists(ParticleSystemId ps, EmitterId em);
void emitter_destroy(ParticleSystemId ps, EmitterId em);
void emitter_destroy_all(ParticleSystemId ps);
// The region new particles start in, uniformly distributed: on the segment
// from (x1, y1) to (x2, y2) for a line, inside the box or the ellipse with
// corners (x1, y1) and (x2, y2) otherwise.
void emitter_region(ParticleSystemId ps, EmitterId em, Shape shape, double x1, double y1, double x2, double y2);
inline void emitter_line(ParticleSystemId ps, EmitterId em, double x1, double y1, double x2, double y2) {
  emitter_region(ps, em, Shape::line, x1, y1, x2, y2);
}
inline void emitter_box(ParticleSystemId ps, EmitterId em, double x1, double y1, double x2, double y2) {
  emitter_region(ps, em, Shape::box, x1, y1, x2, y2);
}
// Creates `count` particles of `type` in the region at once.
void emitter_burst(ParticleSystemId ps, EmitterId em, ParticleTypeId type, int count);
// Emits `count` particles of `type` every update of the system; a negative
// count emits one particle with a chance of 1 in -count per update; 0 stops.
void emitter_stream(ParticleSystemId ps, EmitterId em, ParticleTypeId type, int count);

// ---- the frame ------------------------------------------------------------------

// Called by the frame loop once a frame in the motion pass: updates every
// system with automatic update on (in creation order) and steps the liquid
// particles.
void update_all();
// Depths that have at least one automatically drawn system, largest first.
std::vector<int> auto_draw_depths();
// Draws every automatically drawn system of this depth (creation order).
void draw_all_at_depth(int depth);
// Draws every automatically drawn system, by depth (largest first).
void draw_all();
// Destroys every system, emitter and type and clears the liquid particles,
// held ones included (tests and shutdown).
void reset_all();

// Room changes, called by the frame loop: `room_leave` after the old room's
// room end events (held: the room is kept for later), `room_enter` before the
// new room's instances are made or come back (restored: it comes back from
// being held).
void room_leave(int room, bool held);
void room_enter(int room, bool restored);

// ---- liquid particles -------------------------------------------------------------
//
// A room-wide set of point particles (foam, water) in structure-of-arrays
// form. Each step: velocity += gravity, velocity *= (1 - damping), then the
// optional neighbour repulsion, then position += velocity.

struct LiquidSettings {
  double radius = 1;        // particle radius (neighbour distance is 2 radii)
  int max_count = 50000;    // creation beyond this fails
  double damping = 0;       // fraction of the velocity lost per frame, 0..1
  double gravity_x = 0;     // units per frame per frame
  double gravity_y = 0;
  double repulsion = 0;     // 0: off; else the push (units per frame) at full overlap
};
void liquid_configure(const LiquidSettings& s);
const LiquidSettings& liquid_settings();
void liquid_set_radius(double r);
void liquid_set_max_count(int n);
void liquid_set_damping(double d);
void liquid_set_gravity(double gx, double gy);
void liquid_set_repulsion(double strength);

// Creates one particle; returns false when the maximum count is reached.
bool liquid_create(double x, double y, double vx = 0, double vy = 0, Color c = kWhite, double alpha = 1,
                   int flags = 0);
int liquid_count();
// Deletes the particles inside the box (edges included; corners in any
// order); returns how many were deleted.
int liquid_delete_in_box(double x1, double y1, double x2, double y2);
void liquid_clear();
// One step of the liquid particles (`update_all` calls it).
void liquid_update();

// Read access to the particles, valid until the next change of the set.
struct LiquidView {
  std::span<const float> x, y, vx, vy;
  std::span<const uint32_t> rgba;  // 0xRRGGBBAA
  std::span<const int32_t> flags;
  int size() const { return static_cast<int>(x.size()); }
};
LiquidView liquid_view();

// Draws every liquid particle as the sprite frame (the sprite's origin at the
// particle), scaled, tinted by `c` times the particle's colour, with alpha
// times the particle's alpha, in one batch with normal blending.
void liquid_draw(SpriteId sprite, int frame, double scale, Color c, double alpha);

}  // namespace eng::fx
