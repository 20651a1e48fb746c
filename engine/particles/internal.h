// Shared state of the particle module (systems, types, liquid particles).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/particles.h"

namespace eng::fx::detail {

// The one source of randomness of the module: [0, 1).
double random01();
inline double random_range(double a, double b) { return a + (b - a) * random01(); }
int random_int(int a, int b);  // a..b inclusive

// The room running now, as the frame loop last reported it.
int current_room();

struct TypeRec {
  uint32_t id = 0;
  int room = kNone;
  ParticleType def;
};

struct EmitterRec {
  Shape shape = Shape::box;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t stream_type = 0;
  int stream_count = 0;
};

// Particles of one system, structure of arrays, oldest first.
struct Pool {
  std::vector<const TypeRec*> type;
  std::vector<double> x, y;
  std::vector<double> speed, dir;        // base values (increments applied)
  std::vector<double> size, angle;       // base values
  std::vector<float> wphase, wrate;      // wiggle phase (turns) and turns per frame
  std::vector<float> frame0;             // start frame
  std::vector<int32_t> age, life;
  std::vector<uint32_t> fixed_rgb;       // 0 = the type's colours, else 0x01RRGGBB
  size_t size_() const { return x.size(); }
  void clear();
  void truncate(size_t n);
  void move(size_t from, size_t to);
};

struct SystemRec {
  uint32_t id = 0;
  int room = kNone;
  bool held = false;  // its room is held: frozen and not drawn
  int depth = 0;
  double ox = 0, oy = 0;
  bool auto_update = true, auto_draw = true;
  std::map<uint32_t, EmitterRec> emitters;
  Pool p;
};

SystemRec* find_system(ParticleSystemId ps);
const std::map<uint32_t, std::unique_ptr<SystemRec>>& all_systems();
TypeRec* find_type(uint32_t id);

// The liquid particles' share of a room change.
void liquid_room_leave(int room, bool held);
void liquid_room_enter(int room, bool restored);
void liquid_reset_held();

// Value of a wiggled quantity of particle i this frame.
double wiggle_value(const Pool& p, size_t i, double base, double wiggle);
// Interpolated colour and alpha of particle i.
Color particle_color(const Pool& p, size_t i);
double particle_alpha(const Pool& p, size_t i);
double particle_frame(const Pool& p, size_t i, int frames);

}  // namespace eng::fx::detail
