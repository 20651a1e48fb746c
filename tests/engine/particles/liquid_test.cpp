// Liquid particles without graphics: motion, deletion by box, limits.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/particles.h"

namespace fx = eng::fx;

namespace {

class Liquid : public ::testing::Test {
 protected:
  void SetUp() override {
    fx::reset_all();
    fx::liquid_configure({});
  }
  void TearDown() override { fx::reset_all(); }
};

struct FlightCase {
  const char* name;
  double gx, gy, damping, vx0, vy0;
  int steps;
};
void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }


class LiquidFlight : public Liquid, public ::testing::WithParamInterface<FlightCase> {};

// Closed form of v_k = (v_{k-1} + g) * q, x_n = sum of v_1..v_n with q = 1 - damping.
double travelled(double v0, double g, double q, int n) {
  if (q == 1) return v0 * n + g * n * (n + 1) / 2.0;
  // v_k = q^k (v0 - c) + c with c = g q / (1 - q)
  const double c = g * q / (1 - q);
  const double geo = q * (1 - std::pow(q, n)) / (1 - q);
  return (v0 - c) * geo + c * n;
}

TEST_P(LiquidFlight, FollowsGravityAndDamping) {
  const FlightCase& c = GetParam();
  fx::liquid_set_gravity(c.gx, c.gy);
  fx::liquid_set_damping(c.damping);
  ASSERT_TRUE(fx::liquid_create(500, 100, c.vx0, c.vy0));
  for (int i = 0; i < c.steps; ++i) fx::liquid_update();
  auto v = fx::liquid_view();
  ASSERT_EQ(v.size(), 1);
  const double q = 1 - c.damping;
  EXPECT_NEAR(v.x[0] - 500, travelled(c.vx0, c.gx, q, c.steps), 1e-2) << c.name;
  EXPECT_NEAR(v.y[0] - 100, travelled(c.vy0, c.gy, q, c.steps), 1e-2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, LiquidFlight,
                         ::testing::Values(FlightCase{"still", 0, 0, 0, 0, 0, 30},
                                           FlightCase{"drifting", 0, 0, 0, 1.5, -2, 40},
                                           FlightCase{"falling", 0, 0.25, 0, 0, 3, 60},
                                           FlightCase{"damped throw", 0, 0, 0.1, 10, 0, 50},
                                           FlightCase{"terminal speed", 0.1, 0.5, 0.05, -3, 0, 200}),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           for (char& ch : s)
                             if (ch == ' ') ch = '_';
                           return s;
                         });

TEST_F(Liquid, DeleteInBoxRemovesExactlyTheParticlesInside) {
  // A 100 x 100 grid of particles at whole coordinates, each coloured by its
  // position so that the survivors can be checked after the compaction.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_TRUE(fx::liquid_create(x, y, 0, 0, eng::Color(uint8_t(x), uint8_t(y), 7), 1, x * 1000 + y));
  // x 11..30 and y 20..40 are inside (edges count); the corners come in reverse.
  EXPECT_EQ(fx::liquid_delete_in_box(30, 40.5, 10.5, 20), 20 * 21);
  auto v = fx::liquid_view();
  ASSERT_EQ(v.size(), 10000 - 420);
  std::set<std::pair<int, int>> left;
  for (int i = 0; i < v.size(); ++i) {
    int x = static_cast<int>(v.x[i]), y = static_cast<int>(v.y[i]);
    EXPECT_FALSE(x >= 11 && x <= 30 && y >= 20 && y <= 40) << x << "," << y;
    EXPECT_EQ(v.rgba[i], (uint32_t(x) << 24) | (uint32_t(y) << 16) | (7u << 8) | 0xffu);
    EXPECT_EQ(v.flags[i], x * 1000 + y);
    left.emplace(x, y);
  }
  EXPECT_EQ(left.size(), 10000u - 420u);
  EXPECT_EQ(fx::liquid_delete_in_box(11, 20, 30, 40), 0);  // nothing left there
  EXPECT_EQ(fx::liquid_delete_in_box(-1000, 490, 1000, 510), 0);
  EXPECT_EQ(fx::liquid_delete_in_box(-1, -1, 200, 200), 10000 - 420);
  EXPECT_EQ(fx::liquid_count(), 0);
}

TEST_F(Liquid, CreationStopsAtTheMaximum) {
  fx::liquid_set_max_count(5);
  int made = 0;
  for (int i = 0; i < 8; ++i) made += fx::liquid_create(i, 0);
  EXPECT_EQ(made, 5);
  EXPECT_EQ(fx::liquid_count(), 5);
  fx::liquid_delete_in_box(0, 0, 1, 0);
  EXPECT_TRUE(fx::liquid_create(9, 9));
  EXPECT_EQ(fx::liquid_count(), 4);
}

TEST_F(Liquid, RepulsionSeparatesOverlappingParticlesOnly) {
  fx::liquid_set_radius(1);
  fx::liquid_set_repulsion(0.5);
  fx::liquid_create(100, 100);
  fx::liquid_create(100.5, 100);
  fx::liquid_create(300, 300);  // alone: untouched
  fx::liquid_create(303, 300);  // 3 apart, beyond two radii
  fx::liquid_create(101.8, 150);  // a pair across a grid line of the neighbour search
  fx::liquid_create(102.3, 150.2);
  double gap = 0.5;
  for (int i = 0; i < 20; ++i) {
    fx::liquid_update();
    auto v = fx::liquid_view();
    double g = v.x[1] - v.x[0];
    EXPECT_GE(g, gap - 1e-6);
    gap = g;
  }
  auto v = fx::liquid_view();
  EXPECT_GT(gap, 1.8);
  EXPECT_LE(gap, 2.0 + 1e-5);
  EXPECT_NEAR((v.x[0] + v.x[1]) / 2, 100.25, 1e-4);  // pushed apart symmetrically
  EXPECT_FLOAT_EQ(v.y[0], 100);
  EXPECT_FLOAT_EQ(v.x[2], 300);
  EXPECT_FLOAT_EQ(v.x[3], 303);
  EXPECT_GT(std::hypot(v.x[5] - v.x[4], v.y[5] - v.y[4]), 1.8);
}

TEST_F(Liquid, UpdateAllStepsTheLiquid) {
  fx::liquid_set_gravity(0, 1);
  fx::liquid_create(0, 0);
  fx::update_all();
  fx::update_all();
  EXPECT_FLOAT_EQ(fx::liquid_view().y[0], 3);
}

}  // namespace
