// Particle systems without graphics: life, motion, emitters, determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/particles.h"
#include "engine/platform.h"

namespace fx = eng::fx;

namespace {

constexpr double kPi = std::numbers::pi;

// Gives each test an empty particle world, a fixed random seed and one system. The statistical
// tests rely on the seed to see the same draws on every run.
class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    fx::reset_all();
    eng::platform::seed(1234);
    ps = fx::system_create(-101);
  }
  void TearDown() override { fx::reset_all(); }
  // Steps only the fixture's system; tests that involve several systems go through fx::update_all
  // instead.
  void update(int n) {
    for (int i = 0; i < n; ++i) fx::system_update(ps);
  }
  eng::ParticleSystemId ps;
};

TEST_F(Particles, FixedLifeEndsAfterExactlyThatManyUpdates) {
  auto t = fx::type_create(fx::ParticleType{}.set_life(10, 10).set_speed(1, 1));
  fx::particle_create(ps, 0, 0, t, 7);
  update(9);
  EXPECT_EQ(fx::particle_count(ps), 7);
  update(1);
  EXPECT_EQ(fx::particle_count(ps), 0);
}

TEST_F(Particles, LifeRangeIsRespectedAndCovered) {
  auto t = fx::type_create(fx::ParticleType{}.set_life(5, 15));
  fx::particle_create(ps, 0, 0, t, 500);
  int lo = 100, hi = 0;
  // With 500 particles spread over eleven possible lives, missing either end would be extremely
  // unlikely, so both limits can be checked exactly.
  for (const auto& p : fx::particles(ps)) lo = std::min(lo, p.life), hi = std::max(hi, p.life);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 15);
  update(4);
  EXPECT_EQ(fx::particle_count(ps), 500);  // none dies before its minimum
  update(1);
  EXPECT_LT(fx::particle_count(ps), 500);
  update(10);
  EXPECT_EQ(fx::particle_count(ps), 0);  // all gone at the maximum
}

// Angles are in degrees and turn anticlockwise on screen, where y grows downwards: 90 points up
// and 270 down. The expected values are offsets from the starting point.
struct MotionCase {
  const char* name;
  double speed, dir, speed_incr, dir_incr, gravity, gravity_dir;
  int updates;
  double ex, ey;  // expected displacement
};
void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }


class Motion : public Particles, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(Motion, DisplacementMatches) {
  const MotionCase& c = GetParam();
  // Equal minimum and maximum values take chance out of the motion, and a life of 1000 outlasts
  // the longest case, so the result can be compared to a closed sum.
  auto t = fx::type_create(fx::ParticleType{}
                               .set_life(1000, 1000)
                               .set_speed(c.speed, c.speed, c.speed_incr)
                               .set_direction(c.dir, c.dir, c.dir_incr)
                               .set_gravity(c.gravity, c.gravity_dir));
  fx::particle_create(ps, 100, 200, t, 1);
  update(c.updates);
  auto p = fx::particles(ps);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].x - 100, c.ex, 1e-9) << c.name;
  EXPECT_NEAR(p[0].y - 200, c.ey, 1e-9) << c.name;
}

// The sums depend on each update moving the particle first and only then changing speed, direction
// and gravity. "thrown sideways" thus goes 2 + 2 + 2 = 6 across but only 0 + 1 + 2 = 3 down in
// three updates.
INSTANTIATE_TEST_SUITE_P(
    Table, Motion,
    ::testing::Values(
        MotionCase{"right", 3, 0, 0, 0, 0, 270, 5, 15, 0},
        MotionCase{"up is negative y", 2, 90, 0, 0, 0, 270, 4, 0, -8},
        MotionCase{"diagonal", 1, 45, 0, 0, 0, 270, 10, 10 * std::cos(kPi / 4), -10 * std::sin(kPi / 4)},
        // 4 + 3 + 2 + 1, then the speed stays at 0 instead of reversing
        MotionCase{"slowing stops at zero", 4, 180, -1, 0, 0, 270, 8, -10, 0},
        // first move at the start speed, gravity joins from the second
        MotionCase{"falling from rest", 0, 0, 0, 0, 0.5, 270, 5, 0, 0.5 * (0 + 1 + 2 + 3 + 4)},
        MotionCase{"thrown sideways", 2, 0, 0, 0, 1, 270, 3, 6, 0 + 1 + 2},
        MotionCase{"gravity to the right", 0, 0, 0, 0, 2, 0, 3, 2 * (0 + 1 + 2), 0},
        // right, up, left, down: a square back to the start
        MotionCase{"turning a square", 1, 0, 0, 90, 0, 270, 4, 0, 0}),
    [](const auto& info) {
      std::string s = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "up is negative
      // y" becomes "up_is_negative_y". Two names that differ only in punctuation would clash.
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST_F(Particles, LineEmitterPutsParticlesOnTheSegmentEvenly) {
  const double x1 = 825, y1 = 230, x2 = 725, y2 = 190;
  auto em = fx::emitter_create(ps);
  fx::emitter_line(ps, em, x1, y1, x2, y2);
  auto t = fx::type_create(fx::ParticleType{}.set_life(100, 100));
  fx::emitter_burst(ps, em, t, 4000);
  auto ps_ = fx::particles(ps);
  ASSERT_EQ(ps_.size(), 4000u);
  const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  int bins[4] = {};
  for (const auto& p : ps_) {
    // Projects the particle onto the segment, giving 0 at the first end and 1 at the second. The
    // midpoint (775, 210) gives (5000 + 800) / 11600 = 0.5.
    double s = ((p.x - x1) * dx + (p.y - y1) * dy) / len2;       // along
    double off = ((p.x - x1) * dy - (p.y - y1) * dx) / std::sqrt(len2);  // across
    ASSERT_NEAR(off, 0, 1e-9);
    ASSERT_GE(s, 0);
    ASSERT_LE(s, 1);
    // A particle exactly at the far end has s = 1 and would index bin 4, so it is counted in the
    // last bin.
    ++bins[std::min(3, static_cast<int>(s * 4))];
  }
  // Each quarter expects 1000 of the 4000 with a standard deviation of about 27, so 120 leaves
  // more than four deviations.
  for (int b : bins) EXPECT_NEAR(b, 1000, 120);
}

TEST_F(Particles, BoxEmitterFillsTheBoxEvenly) {
  auto em = fx::emitter_create(ps);
  fx::emitter_box(ps, em, 300, 50, 100, 250);  // corners in any order
  auto t = fx::type_create(fx::ParticleType{}.set_life(100, 100));
  fx::emitter_burst(ps, em, t, 8000);
  int cells[4][4] = {};
  for (const auto& p : fx::particles(ps)) {
    ASSERT_GE(p.x, 100);
    ASSERT_LE(p.x, 300);
    ASSERT_GE(p.y, 50);
    ASSERT_LE(p.y, 250);
    // Splits the 200 x 200 box into 16 cells of 50 x 50, each expecting 8000 / 16 = 500. The min
    // keeps the far edges, where the quotient is 4, in the last cell.
    ++cells[std::min(3, static_cast<int>((p.x - 100) / 50))][std::min(3, static_cast<int>((p.y - 50) / 50))];
  }
  for (auto& row : cells)
    for (int c : row) EXPECT_NEAR(c, 500, 110);
}

TEST_F(Particles, EllipseEmitterIsUniformOverTheArea) {
  auto em = fx::emitter_create(ps);
  fx::emitter_region(ps, em, fx::Shape::ellipse, 0, 0, 200, 100);
  auto t = fx::type_create(fx::ParticleType{}.set_life(100, 100));
  fx::emitter_burst(ps, em, t, 4000);
  int inner = 0;
  for (const auto& p : fx::particles(ps)) {
    // Scales the ellipse to a unit circle around its centre (100, 50), so r2 is at most 1 inside
    // it whatever the axes are.
    double u = (p.x - 100) / 100, v = (p.y - 50) / 50, r2 = u * u + v * v;
    ASSERT_LE(r2, 1 + 1e-9);
    inner += r2 <= 0.25;  // the half-size ellipse holds a quarter of the area
  }
  // Picking the radius evenly instead of the area would put about half of the particles, 2000,
  // into the inner ellipse and fail here.
  EXPECT_NEAR(inner, 1000, 120);
}

TEST_F(Particles, DirectionStaysInItsRangeAndTurns) {
  auto t = fx::type_create(fx::ParticleType{}.set_life(100, 100).set_speed(1, 1).set_direction(150, 270, 2));
  fx::particle_create(ps, 0, 0, t, 2000);
  update(1);
  double lo = 360, hi = -360;
  for (const auto& p : fx::particles(ps)) {
    // After one move from the origin the position itself shows the direction taken. Negating y
    // makes up positive, and adding 360 to negative results turns straight down from -90 into 270.
    double d = std::atan2(-p.y, p.x) * 180 / kPi;  // -180..180
    if (d < 0) d += 360;
    ASSERT_GE(d, 150 - 1e-9);
    ASSERT_LE(d, 270 + 1e-9);
    lo = std::min(lo, d), hi = std::max(hi, d);
    // the turn has been applied once after the move
    EXPECT_NEAR(p.direction, d + 2, 1e-6);
  }
  // Of 2000 directions over 120 degrees, about 33 fall within two degrees of each end, so both
  // ends of the range should be reached.
  EXPECT_LT(lo, 152);
  EXPECT_GT(hi, 268);
}

TEST_F(Particles, StreamsEmitEveryUpdateAndNegativeCountsAreChances) {
  auto em = fx::emitter_create(ps);
  fx::emitter_box(ps, em, 0, 0, 10, 10);
  // The life outlasts all updates below, so no particle dies and the count equals the number
  // emitted.
  auto t = fx::type_create(fx::ParticleType{}.set_life(100000, 100000));
  fx::emitter_stream(ps, em, t, 3);
  update(5);
  EXPECT_EQ(fx::particle_count(ps), 15);
  // Replaces the stream of 3. A count of -4 emits one particle with a chance of one in four per
  // update, about 1000 over 4000 updates.
  fx::emitter_stream(ps, em, t, -4);
  update(4000);
  EXPECT_NEAR(fx::particle_count(ps) - 15, 1000, 100);
  fx::emitter_stream(ps, em, t, 0);
  int n = fx::particle_count(ps);
  update(10);
  EXPECT_EQ(fx::particle_count(ps), n);
}

// Resets and seeds before creating anything, so the returned particles depend on the seed alone.
// The moving line and the two random types draw on position, speed, direction, life, size and
// frame choice.
std::vector<fx::ParticleInfo> spray_scene(uint64_t seed) {
  fx::reset_all();
  eng::platform::seed(seed);
  auto ps = fx::system_create();
  auto em = fx::emitter_create(ps);
  auto a = fx::type_create(fx::ParticleType{}
                               .set_size(0.05, 0.05, 0, 0.2)
                               .set_speed(15, 25, -1, 1)
                               .set_direction(150, 270, 2)
                               .set_life(5, 15)
                               .set_sprite({}, false, false, true));
  auto b = fx::type_create(fx::ParticleType{}.set_speed(10, 15, -1, 1).set_direction(0, 359).set_life(10, 20));
  for (int f = 0; f < 20; ++f) {
    fx::emitter_line(ps, em, 825 - f, 230, 725 - f, 190);
    fx::emitter_burst(ps, em, a, 40);
    fx::emitter_burst(ps, em, b, 40);
    fx::update_all();
  }
  return fx::particles(ps);
}

// Compares without tolerance, because a repeated run must reproduce the same numbers and not
// merely similar ones. Order counts too, as particles are matched by index.
bool same(const std::vector<fx::ParticleInfo>& p, const std::vector<fx::ParticleInfo>& q) {
  if (p.size() != q.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].x != q[i].x || p[i].y != q[i].y || p[i].life != q[i].life || p[i].xscale != q[i].xscale ||
        p[i].frame_phase != q[i].frame_phase)
      return false;
  return true;
}

TEST_F(Particles, SameSeedSameParticles) {
  auto first = spray_scene(42);
  ASSERT_GT(first.size(), 100u);
  EXPECT_TRUE(same(first, spray_scene(42)));
  // Guards against a scene that ignores its seed, which would pass the check above.
  EXPECT_FALSE(same(first, spray_scene(43)));
}

// The age is the number of updates before the check, and it must stay below life or the particle
// is gone. Alphas beyond the stage count are ignored.
struct StageCase {
  const char* name;
  int stages;
  double a1, a2, a3;
  int life, age;
  double expected;
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }


class AlphaStages : public Particles, public ::testing::WithParamInterface<StageCase> {};

TEST_P(AlphaStages, InterpolatesOverTheLife) {
  const StageCase& c = GetParam();
  fx::ParticleType def;
  def.set_life(c.life, c.life);
  if (c.stages == 1) def.set_alpha(c.a1);
  if (c.stages == 2) def.set_alpha(c.a1, c.a2);
  if (c.stages == 3) def.set_alpha(c.a1, c.a2, c.a3);
  fx::particle_create(ps, 0, 0, fx::type_create(def), 1);
  update(c.age);
  auto p = fx::particles(ps);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].alpha, c.expected, 1e-9) << c.name;
}

// With three stages the middle value is reached at half the life. "three quarter" is at 2 / 8,
// midway between 1 and 0.2, hence 0.6; "three late" is at 6 / 8, midway between 0.2 and 0.8, hence
// 0.5.
INSTANTIATE_TEST_SUITE_P(Table, AlphaStages,
                         ::testing::Values(StageCase{"one", 1, 0.7, 0, 0, 10, 6, 0.7},
                                           StageCase{"two start", 2, 1, 0, 0, 10, 0, 1},
                                           StageCase{"two middle", 2, 1, 0, 0, 10, 5, 0.5},
                                           StageCase{"three quarter", 3, 1, 0.2, 0.8, 8, 2, 0.6},
                                           StageCase{"three half", 3, 1, 0.2, 0.8, 8, 4, 0.2},
                                           StageCase{"three late", 3, 1, 0.2, 0.8, 8, 6, 0.5}));

TEST_F(Particles, ColoursFadeThroughTheirStages) {
  const eng::Color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  auto t = fx::type_create(fx::ParticleType{}.set_life(4, 4).set_color(red, green, blue));
  auto fixed = fx::type_create(fx::ParticleType{}.set_life(4, 4).set_color(red, green));
  fx::particle_create(ps, 0, 0, t, 1);
  fx::particle_create_color(ps, 0, 0, fixed, eng::Color{10, 20, 30}, 1);
  EXPECT_EQ(fx::particles(ps)[0].color, red);
  update(2);
  EXPECT_EQ(fx::particles(ps)[0].color, green);
  update(1);
  // At 3 of 4 updates the colour is halfway from green to blue, and 127.5 rounds up to 128.
  EXPECT_EQ(fx::particles(ps)[0].color, (eng::Color{0, 128, 128}));
  EXPECT_EQ(fx::particles(ps)[1].color, (eng::Color{10, 20, 30}));  // fixed colour wins
}

TEST_F(Particles, WiggleOscillatesWithinItsAmplitude) {
  // A base size of 1 with a wiggle of 0.2 allows 0.8 to 1.2. The 2 : 1 scale must hold at every
  // step, so the wiggle has to act on both axes alike.
  auto t = fx::type_create(fx::ParticleType{}.set_life(100, 100).set_size(1, 1, 0, 0.2).set_scale(2, 1));
  fx::particle_create(ps, 0, 0, t, 20);
  double lo = 10, hi = 0;
  for (int f = 0; f < 30; ++f) {
    for (const auto& p : fx::particles(ps)) {
      ASSERT_DOUBLE_EQ(p.xscale, 2 * p.yscale);
      lo = std::min(lo, p.yscale), hi = std::max(hi, p.yscale);
    }
    update(1);
  }
  EXPECT_GE(lo, 0.8 - 1e-9);
  EXPECT_LE(hi, 1.2 + 1e-9);
  // Staying in range would also hold for a size that never changes, so the extremes must come
  // close to both limits.
  EXPECT_LT(lo, 0.85);
  EXPECT_GT(hi, 1.15);
}

TEST_F(Particles, DestroyingTypesAndSystemsIsSafeAndFinal) {
  auto keep = fx::type_create(fx::ParticleType{}.set_life(50, 50));
  auto gone = fx::type_create(fx::ParticleType{}.set_life(50, 50));
  auto em = fx::emitter_create(ps);
  fx::emitter_stream(ps, em, gone, 2);
  fx::particle_create(ps, 0, 0, keep, 3);
  fx::particle_create(ps, 0, 0, gone, 4);
  // Destroying the type also removes its four living particles at once, before any update, which
  // leaves the three of the other type.
  fx::type_destroy(gone);
  EXPECT_FALSE(fx::type_exists(gone));
  EXPECT_EQ(fx::type_get(gone), nullptr);
  EXPECT_EQ(fx::particle_count(ps), 3);
  update(1);  // the stream of a destroyed type stops
  EXPECT_EQ(fx::particle_count(ps), 3);
  fx::particle_create(ps, 0, 0, gone, 5);
  EXPECT_EQ(fx::particle_count(ps), 3);

  fx::system_destroy(ps);
  EXPECT_FALSE(fx::system_exists(ps));
  // The emitter goes with its system, so its id must be treated as dead as well.
  EXPECT_FALSE(fx::emitter_exists(ps, em));
  EXPECT_EQ(fx::particle_count(ps), 0);
  fx::particle_create(ps, 0, 0, keep, 1);  // no effect, no crash
  fx::emitter_burst(ps, em, keep, 1);
  fx::system_update(ps);
  auto again = fx::system_create();
  EXPECT_NE(again, ps);  // ids are never reused
  EXPECT_FALSE(fx::system_exists(ps));
}

TEST_F(Particles, UpdateAllStepsOnlyAutomaticSystems) {
  auto manual = fx::system_create(5);
  fx::system_set_automatic_update(manual, false);
  auto t = fx::type_create(fx::ParticleType{}.set_life(3, 3));
  fx::particle_create(ps, 0, 0, t, 1);
  fx::particle_create(manual, 0, 0, t, 1);
  // Three updates are the whole life of each particle, so the one that survives shows that its
  // system was not stepped.
  for (int i = 0; i < 3; ++i) fx::update_all();
  EXPECT_EQ(fx::particle_count(ps), 0);
  EXPECT_EQ(fx::particle_count(manual), 1);
}

TEST_F(Particles, AutomaticDrawDepthsAreLargestFirstWithoutManualSystems) {
  auto a = fx::system_create(10);
  auto b = fx::system_create(-98);
  fx::system_create(10);
  fx::system_set_automatic_draw(b, false);
  fx::system_set_depth(a, 3);
  // a has moved from 10 to 3, b is left out as manual, the unnamed system supplies 10 and the
  // fixture's own system supplies -101.
  EXPECT_EQ(fx::auto_draw_depths(), (std::vector<int>{10, 3, -101}));
}

}  // namespace
