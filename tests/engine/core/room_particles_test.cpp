// Particle systems and liquid particles belong to the room they were made
// in: held with it, back as they were, freed when it is left for good.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/particles.h"
#include "engine/testing.h"

namespace fx = eng::fx;

namespace {

constexpr int kGame = 12, kOther = 9;
constexpr double kSpotX = 200, kSpotY = 200;  // where the big particle sits

struct Liquid {
  std::vector<float> x, y, vx, vy;
  std::vector<uint32_t> rgba;
  std::vector<int32_t> flags;
  fx::LiquidSettings cfg;
  bool operator==(const Liquid& o) const {
    return x == o.x && y == o.y && vx == o.vx && vy == o.vy && rgba == o.rgba && flags == o.flags &&
           cfg.radius == o.cfg.radius && cfg.gravity_y == o.cfg.gravity_y && cfg.damping == o.cfg.damping &&
           cfg.repulsion == o.cfg.repulsion && cfg.max_count == o.cfg.max_count;
  }
};

Liquid liquid_now() {
  fx::LiquidView v = fx::liquid_view();
  Liquid l;
  l.x.assign(v.x.begin(), v.x.end());
  l.y.assign(v.y.begin(), v.y.end());
  l.vx.assign(v.vx.begin(), v.vx.end());
  l.vy.assign(v.vy.begin(), v.vy.end());
  l.rgba.assign(v.rgba.begin(), v.rgba.end());
  l.flags.assign(v.flags.begin(), v.flags.end());
  l.cfg = fx::liquid_settings();
  return l;
}

// Position, age and look of every particle, in order.
std::vector<std::vector<double>> particles_now(eng::ParticleSystemId ps) {
  std::vector<std::vector<double>> out;
  for (const fx::ParticleInfo& p : fx::particles(ps))
    out.push_back({p.x, p.y, p.speed, p.direction, p.xscale, p.angle, p.alpha, double(p.age), double(p.life)});
  return out;
}

// The game room's effects: a streaming system with one big opaque particle
// at the spot, and 1,000 falling foam particles.
struct Foamer : eng::Instance {
  eng::ParticleSystemId ps;
  eng::ParticleTypeId spray, big;
  Liquid at_end;
  std::vector<std::vector<double>> parts_at_end;

  void on_create() override {
    ps = fx::system_create(0);
    spray = fx::type_create(fx::ParticleType{}.set_speed(1, 2).set_direction(0, 359).set_life(5000, 5000));
    std::vector<uint8_t> white(64 * 64 * 4, 255);
    eng::SpriteId square = eng::gfx::sprite_from_pixels(white, 64, 64);
    big = fx::type_create(fx::ParticleType{}.set_sprite(square, false, false, false).set_life(100000, 100000));
    fx::particle_create(ps, kSpotX, kSpotY, big);
    eng::EmitterId em = fx::emitter_create(ps);
    fx::emitter_box(ps, em, 600, 100, 700, 200);
    fx::emitter_stream(ps, em, spray, 2);
    fx::liquid_configure({.radius = 1, .max_count = 50000, .damping = 0.01, .gravity_y = 0.05});
    for (int i = 0; i < 1000; ++i) fx::liquid_create(500 + i % 40, 300 + i / 40, 0, -(i % 7) * 0.1);
  }
  void on_draw() override {}
  void on_room_end() override {
    at_end = liquid_now();
    parts_at_end = particles_now(ps);
  }
};

void install() {
  eng::RoomDef game, other;
  game.id = kGame;
  game.name = "game";
  game.placed.push_back([] { eng::instance_create<Foamer>(0, 0); });
  other.id = kOther;
  other.name = "other";
  eng::room_define(std::move(game));
  eng::room_define(std::move(other));
  eng::set_first_room(kGame);
}

TEST(RoomParticles, AHeldRoomKeepsItsEffectsAndALeftRoomFreesThem) {
  eng::testing::Driver drv{install, {"--window", "1024x575"}};
  drv.frames(30);
  Foamer* f = eng::instance_first<Foamer>();
  ASSERT_NE(f, nullptr);
  eng::ParticleSystemId ps = f->ps;
  eng::ParticleTypeId spray = f->spray;
  EXPECT_EQ(fx::system_room(ps), kGame);
  EXPECT_EQ(fx::liquid_count(), 1000);
  auto [wx, wy] = drv.room_to_window(kSpotX + 32, kSpotY + 32);
  EXPECT_EQ(drv.screen_pixel(int(wx), int(wy)), 0xffffffffu);  // drawn in its room

  // Away for 600 frames while the game room is held.
  eng::room_set_persistent(kGame, true);
  eng::room_goto(kOther);
  drv.frames(1);
  ASSERT_EQ(drv.room(), kOther);
  Liquid left = f->at_end;
  std::vector<std::vector<double>> parts = f->parts_at_end;
  ASSERT_EQ(left.x.size(), 1000u);
  ASSERT_GT(parts.size(), 30u);
  EXPECT_TRUE(fx::system_held(ps));
  EXPECT_EQ(fx::liquid_count(), 0);  // the other room has no foam of its own
  drv.frames(600);
  EXPECT_EQ(drv.screen_pixel(int(wx), int(wy)), 0xff000000u);  // not drawn while held
  EXPECT_EQ(particles_now(ps), parts);
  EXPECT_EQ(fx::liquid_count(), 0);

  // Back: exactly as they were, and running again from the next frame.
  eng::room_set_persistent(kGame, false);
  eng::room_goto(kGame);
  drv.frames(1);
  ASSERT_EQ(drv.room(), kGame);
  EXPECT_FALSE(fx::system_held(ps));
  EXPECT_EQ(particles_now(ps), parts);
  EXPECT_TRUE(liquid_now() == left);
  drv.frames(1);
  EXPECT_EQ(fx::particle_count(ps), int(parts.size()) + 2);
  EXPECT_FALSE(liquid_now() == left);
  EXPECT_EQ(drv.screen_pixel(int(wx), int(wy)), 0xffffffffu);

  // Left without being held: nothing of the room's effects stays.
  eng::room_goto(kOther);
  drv.frames(1);
  EXPECT_FALSE(fx::system_exists(ps));
  EXPECT_FALSE(fx::type_exists(spray));
  EXPECT_EQ(fx::liquid_count(), 0);
  EXPECT_TRUE(fx::auto_draw_depths().empty());

  // A fresh entry starts from nothing but what the room makes again.
  eng::room_goto(kGame);
  drv.frames(1);
  EXPECT_EQ(fx::liquid_count(), 1000);
  Foamer* again = eng::instance_first<Foamer>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->ps, ps);
  EXPECT_EQ(fx::particle_count(again->ps), 1);
}

}  // namespace
