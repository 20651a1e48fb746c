// Small value types shared by every engine module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng {

// Frames per second of the game loop. "One second" anywhere in the game is
// this many frames.
inline constexpr int kFps = 60;

// The value that stands for "none" where a room, an instance or a sound is
// expected.
inline constexpr int kNone = -4;

// An RGB colour (0..255 each). Opacity is always passed separately.
struct Color {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color() = default;
  constexpr Color(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color&) const = default;
};
inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};

// Weak reference to an engine resource: its id. Ids are never reused, so a
// handle to a deleted resource stays invalid forever.
template <class Tag>
struct Id {
  uint32_t id = 0;
  constexpr bool valid() const { return id != 0; }
  constexpr explicit operator bool() const { return id != 0; }
  constexpr bool operator==(const Id&) const = default;
};

struct SpriteTag {};
struct SurfaceTag {};
struct ShaderTag {};
struct FontTag {};
struct SoundTag {};
struct VertexBufferTag {};
struct ParticleSystemTag {};
struct ParticleTypeTag {};
struct EmitterTag {};

using SpriteId = Id<SpriteTag>;
using SurfaceId = Id<SurfaceTag>;
using ShaderId = Id<ShaderTag>;
using FontId = Id<FontTag>;
using VertexBufferId = Id<VertexBufferTag>;
using ParticleSystemId = Id<ParticleSystemTag>;
using ParticleTypeId = Id<ParticleTypeTag>;
using EmitterId = Id<EmitterTag>;

struct Vec2 {
  double x = 0, y = 0;
};

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

}  // namespace eng

template <class Tag>
struct std::hash<eng::Id<Tag>> {
  size_t operator()(const eng::Id<Tag>& v) const noexcept { return std::hash<uint32_t>{}(v.id); }
};
