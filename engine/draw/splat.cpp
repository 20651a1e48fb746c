// Point sprites composed on the CPU, for software rasterisers.
//
// A software rasteriser spends most of a frame of many tiny points on
// per-primitive set-up in the calling thread. Here the points are splatted
// by a pool of threads, each owning horizontal bands of the target, into a
// transparent buffer the size of the target, in premultiplied form: every
// point is blended "over" what the earlier points left, so the buffer holds
// the points' joint colour and coverage. The buffer then goes to a streaming
// texture and onto the target as one quad with blend (ONE, ONE - src alpha),
// which is the same as blending each point over the target in turn.
//
// Each point samples the sprite texture as the GL point path does: the frame
// stretched over the point's square, bilinear, clamped at the texture's
// edges, then multiplied by the point's colour, the tint and the alpha.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "internal.h"

namespace eng::gfx::detail {
namespace {

using f4 = float __attribute__((vector_size(16)));

// ---- worker threads -----------------------------------------------------------

// A fixed pool, made on first use. `run(n, job)` calls job(i) for i in
// [0, n) spread over the workers and the calling thread, and returns when
// every call is done. Tasks are taken one by one, so a worker the system
// has not scheduled yet holds nobody up: the others take its share.
class Pool {
 public:
  Pool() {
    // Leave a couple of cores to the rasteriser's own threads, which work
    // through the earlier draws meanwhile.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const unsigned n = std::clamp(hw, 3u, 12u) - 3;
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { loop(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int size() const { return int(threads_.size()) + 1; }

  template <class F>
  void run(int n, F&& job) {
    if (n <= 0) return;
    if (threads_.empty() || n == 1) {
      for (int i = 0; i < n; ++i) job(i);
      return;
    }
    Batch b{[](void* ctx, int i) { (*static_cast<std::remove_reference_t<F>*>(ctx))(i); }, &job, n};
    uint64_t gen;
    {
      std::lock_guard<std::mutex> lock(m_);
      gen = ++generation_;
      batch_ = b;
      done_count_.store(0);
      ticket_.store(gen << 32);
    }
    wake_.notify_all();
    work(b, gen);
    if (done_count_.load() < n) {
      std::unique_lock<std::mutex> lock(m_);
      done_.wait(lock, [&] { return done_count_.load() >= n; });
    }
  }

 private:
  struct Batch {
    void (*fn)(void*, int) = nullptr;
    void* ctx = nullptr;
    int count = 0;
  };

  // Takes and runs tasks of batch `gen` while there are any left.
  void work(const Batch& b, uint64_t gen) {
    uint64_t t = ticket_.load();
    for (;;) {
      if ((t >> 32) != gen || int(t & 0xffffffffu) >= b.count) return;
      if (!ticket_.compare_exchange_weak(t, t + 1)) continue;
      b.fn(b.ctx, int(t & 0xffffffffu));
      if (done_count_.fetch_add(1) + 1 == b.count) {
        std::lock_guard<std::mutex> lock(m_);
        done_.notify_one();
      }
      t = ticket_.load();
    }
  }
  void loop() {
    uint64_t seen = 0;
    for (;;) {
      Batch b;
      {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        b = batch_;
      }
      work(b, seen);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  bool stop_ = false;
  uint64_t generation_ = 0;
  Batch batch_;
  std::atomic<uint64_t> ticket_{0};  // generation << 32 | next task
  std::atomic<int> done_count_{0};
};

Pool& pool() {
  static Pool p;
  return p;
}

// ---- cached pictures ------------------------------------------------------------

// A sprite texture's pixels as floats 0..1 (straight alpha), read back once.
struct TexCopy {
  std::weak_ptr<Texture> tex;
  GLuint id = 0;
  int w = 0, h = 0;
  std::vector<f4> px;
};

const TexCopy* texture_copy(const TexturePtr& tex) {
  static std::vector<std::unique_ptr<TexCopy>> cache;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    TexCopy& c = **it;
    if (c.tex.lock() == tex && c.id == tex->id) return &c;
  }
  std::erase_if(cache, [](const auto& c) { return c->tex.expired(); });
  if (cache.size() >= 8) cache.erase(cache.begin());
  const std::vector<uint8_t> rgba = read_texture(tex->id, 0, 0, tex->w, tex->h);
  if (rgba.size() < size_t(tex->w) * tex->h * 4) return nullptr;
  auto c = std::make_unique<TexCopy>();
  c->tex = tex;
  c->id = tex->id;
  c->w = tex->w;
  c->h = tex->h;
  c->px.resize(size_t(c->w) * c->h);
  for (size_t i = 0; i < c->px.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    c->px[i] = f4{float(p[0]), float(p[1]), float(p[2]), float(p[3])} * (1.0f / 255.0f);
  }
  cache.push_back(std::move(c));
  return cache.back().get();
}

// ---- GL side: streaming textures and the quad ------------------------------------

const char* kQuadVertex = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_pos, 0.0, 1.0);
}
)";

const char* kQuadFragment = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv);
}
)";

struct GlSide {
  GLuint program = 0;
  GLint u_tex = -1;
  bool failed = false;
  // Two textures in turn, so a second draw in a frame does not wait for the
  // rasteriser to finish reading the first.
  GLuint tex[2] = {0, 0};
  int tex_w[2] = {0, 0}, tex_h[2] = {0, 0};
  int turn = 0;
};

GlSide& gl_side() {
  static GlSide g;
  return g;
}

bool quad_program() {
  GlSide& g = gl_side();
  if (g.program) return true;
  if (g.failed) return false;
  GLuint prog = link_program("point splat", kQuadVertex, kQuadFragment, {{0, "a_pos"}, {1, "a_uv"}});
  if (!prog) {
    g.failed = true;
    return false;
  }
  g.program = prog;
  g.u_tex = glGetUniformLocation(prog, "u_tex");
  return true;
}

// The next streaming texture, at least w x h, bound to unit 0.
GLuint stream_texture(int w, int h) {
  GlSide& g = gl_side();
  const int k = g.turn;
  g.turn ^= 1;
  glActiveTexture(GL_TEXTURE0);
  if (!g.tex[k]) glGenTextures(1, &g.tex[k]);
  glBindTexture(GL_TEXTURE_2D, g.tex[k]);
  if (g.tex_w[k] != w || g.tex_h[k] != h) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    g.tex_w[k] = w;
    g.tex_h[k] = h;
  }
  return g.tex[k];
}

// ---- the splat ----------------------------------------------------------------------

using u8x4 = uint8_t __attribute__((vector_size(4)));
using i4 = int32_t __attribute__((vector_size(16)));

// A point in target pixels: its square's top-left corner and its colour
// (0..1, straight, tint and alpha included).
struct Splat {
  float left, top;
  f4 color;
};

struct Frame {
  std::vector<Splat> splats;
  // Point indices per chunk of the input and band of rows ([chunk][band]),
  // each list in drawing order.
  std::vector<std::vector<int>> bins;
  std::vector<int> chunk_lo, chunk_hi;  // rows touched per chunk
  std::vector<uint8_t> buf;             // premultiplied RGBA, target-sized
};

Frame& frame_data() {
  static Frame f;
  return f;
}

// First pixel whose centre is at or right of (below) `edge`.
inline int first_px(double edge) { return int(std::ceil(edge - 0.5)); }

struct Sampler {
  const f4* px;
  int tw, th;
  float u0, v0;  // frame corner in texels
  float du, dv;  // texels per target pixel
  // Bilinear, clamped at the texture's edges, at (x, y) pixels from the
  // square's top-left corner.
  f4 at(float x, float y) const {
    const float u = u0 + x * du - 0.5f, v = v0 + y * dv - 0.5f;
    const float fu = std::floor(u), fv = std::floor(v);
    const float wx = u - fu, wy = v - fv;
    const int i0 = std::clamp(int(fu), 0, tw - 1), i1 = std::clamp(int(fu) + 1, 0, tw - 1);
    const int j0 = std::clamp(int(fv), 0, th - 1), j1 = std::clamp(int(fv) + 1, 0, th - 1);
    const f4* r0 = px + size_t(j0) * tw;
    const f4* r1 = px + size_t(j1) * tw;
    const f4 a = r0[i0] + (r0[i1] - r0[i0]) * wx;
    const f4 b = r1[i0] + (r1[i1] - r1[i0]) * wx;
    return a + (b - a) * wy;
  }
};

// "Over" of a premultiplied source (0..255 scale) onto one buffer pixel. A
// source with alpha 0 leaves the pixel as it is.
inline void blend_px(uint8_t* out, f4 src) {
#if defined(__SSE2__)
  const __m128 sv = reinterpret_cast<__m128&>(src);
  const __m128 inv = _mm_set1_ps(1.0f - src[3] * (1.0f / 255.0f));
  int32_t d32;
  std::memcpy(&d32, out, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i d = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(d32), zero), zero);
  const __m128 res = _mm_add_ps(sv, _mm_mul_ps(_mm_cvtepi32_ps(d), inv));
  __m128i r = _mm_cvtps_epi32(res);  // nearest
  r = _mm_packus_epi16(_mm_packs_epi32(r, r), r);  // saturates to 0..255
  d32 = _mm_cvtsi128_si32(r);
  std::memcpy(out, &d32, 4);
#else
  u8x4 d8;
  std::memcpy(&d8, out, 4);
  const f4 dst = __builtin_convertvector(d8, f4);
  f4 res = src + dst * (1.0f - src[3] * (1.0f / 255.0f)) + 0.5f;
  res = res > 255.0f ? f4{255, 255, 255, 255} : res;
  const u8x4 o = __builtin_convertvector(__builtin_convertvector(res, i4), u8x4);
  std::memcpy(out, &o, 4);
#endif
}

// The picture of a point sampled once for every sub-pixel phase (kPhases
// steps each way), premultiplied: the sample at a point's pixel is then one
// look-up, and times the point's premultiplied colour it is exactly the
// premultiplied colour of the picture times the colour. A point is placed by
// the phase nearest its position (at most 1/64 pixel away); which pixels it
// covers follows its exact position.
constexpr int kPhases = 32;
constexpr size_t kMaxStampTexels = size_t(1) << 18;

struct Stamps {
  std::weak_ptr<Texture> tex;
  GLuint id = 0;
  float fr[4] = {};
  double pw = 0, ph = 0;
  int sw = 0, sh = 0;
  // Premultiplied RGBA, 0..65535 a channel:
  // [((qy * kPhases + qx) * sw * sh + row * sw + col) * 4 + channel]
  std::vector<uint16_t> px;
  // Per stamp row, the columns [first, last) that are not fully clear.
  std::vector<std::array<int16_t, 2>> span;  // [(qy * kPhases + qx) * sh + row]
};

// The last few pictures and sizes in use, most recent first.
std::vector<std::unique_ptr<Stamps>>& stamp_cache() {
  static std::vector<std::unique_ptr<Stamps>> cache;
  return cache;
}

const Stamps& stamps_for(const TexturePtr& tex, const float fr[4], double pw, double ph, const Sampler& sm,
                         Pool& workers) {
  auto& cache = stamp_cache();
  for (size_t i = 0; i < cache.size(); ++i) {
    const Stamps& c = *cache[i];
    if (c.tex.lock() == tex && c.id == tex->id && std::equal(fr, fr + 4, c.fr) && c.pw == pw && c.ph == ph) {
      std::rotate(cache.begin(), cache.begin() + long(i), cache.begin() + long(i) + 1);
      return *cache.front();
    }
  }
  if (cache.size() < 4) cache.push_back(std::make_unique<Stamps>());
  std::rotate(cache.begin(), cache.end() - 1, cache.end());
  Stamps& st = *cache.front();
  st.tex = tex;
  st.id = tex->id;
  std::copy(fr, fr + 4, st.fr);
  st.pw = pw;
  st.ph = ph;
  st.sw = int(std::ceil(pw)) + 1;
  st.sh = int(std::ceil(ph)) + 1;
  const int sw = st.sw, sh = st.sh;
  st.px.resize(size_t(sw) * sh * kPhases * kPhases * 4);
  st.span.resize(size_t(sh) * kPhases * kPhases);
  workers.run(kPhases, [&](int qy) {
    const float py = (qy + 0.5f) / kPhases;
    for (int qx = 0; qx < kPhases; ++qx) {
      const float px = (qx + 0.5f) / kPhases;
      uint16_t* out = st.px.data() + size_t(qy * kPhases + qx) * sw * sh * 4;
      for (int r = 0; r < sh; ++r) {
        int first = sw, last = 0;
        for (int k = 0; k < sw; ++k) {
          const f4 c = sm.at(float(k) + px, float(r) + py);
          const f4 pm = f4{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]} * 65535.0f + 0.5f;
          uint16_t* o = out + size_t(r * sw + k) * 4;
          for (int ch = 0; ch < 4; ++ch) o[ch] = uint16_t(std::clamp(pm[ch], 0.0f, 65535.0f));
          if (o[3] > 0) first = std::min(first, k), last = k + 1;
        }
        st.span[size_t(qy * kPhases + qx) * sh + r] = {int16_t(std::min(first, last)), int16_t(last)};
      }
    }
  });
  return st;
}

// Integer "over" of stamp pixels: src = stamp * colour (colour in 8.8
// fixed point, 0..255 * 256), out = src + out * (255 - src alpha) / 255,
// rounded.
#if defined(__SSE2__)
// Two pixels at once: 8 lanes of 16 bits.
inline __m128i over_2px(__m128i stamp, __m128i col, __m128i dst8) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(stamp, col), _mm_set1_epi16(128)), 8);
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
  const __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst8, zero), _mm_sub_epi16(_mm_set1_epi16(255), a)),
                                  _mm_set1_epi16(128));
  const __m128i keep = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  return _mm_packus_epi16(_mm_add_epi16(src, keep), zero);
}
#endif

inline void over_1px(const uint16_t* stamp, const uint16_t col[4], uint8_t* out) {
#if defined(__SSE2__)
  int32_t d32;
  std::memcpy(&d32, out, 4);
  const __m128i r = over_2px(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(stamp)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(col)), _mm_cvtsi32_si128(d32));
  d32 = _mm_cvtsi128_si32(r);
  std::memcpy(out, &d32, 4);
#else
  uint32_t src[4];
  for (int k = 0; k < 4; ++k) src[k] = ((uint32_t(stamp[k]) * col[k] >> 16) + 128) >> 8;
  for (int k = 0; k < 4; ++k) {
    const uint32_t x = uint32_t(out[k]) * (255 - src[3]) + 128;
    out[k] = uint8_t(std::min<uint32_t>(255, src[k] + ((x + (x >> 8)) >> 8)));
  }
#endif
}

// Blends one point into the rows [r_lo, r_hi) of the buffer, from its stamp.
template <bool kAlphaTest>
void splat_stamp(const Splat& p, const Stamps& st, int tw, int r_lo, int r_hi, float alpha_ref, uint8_t* buf) {
  const int cx = first_px(p.left), cy = first_px(p.top);
  const int c0 = std::max(0, cx), c1 = std::min(tw, first_px(double(p.left) + st.pw));
  const int r0 = std::max(r_lo, cy), r1 = std::min(r_hi, first_px(double(p.top) + st.ph));
  if (c0 >= c1 || r0 >= r1) return;
  const int qx = std::min(kPhases - 1, int((float(cx) + 0.5f - p.left) * kPhases));
  const int qy = std::min(kPhases - 1, int((float(cy) + 0.5f - p.top) * kPhases));
  const uint16_t* stamp = st.px.data() + size_t(qy * kPhases + qx) * st.sw * st.sh * 4;
  const std::array<int16_t, 2>* span = st.span.data() + size_t(qy * kPhases + qx) * st.sh;
  const f4 c = p.color;
  const f4 pm = f4{c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]} * (255.0f * 256.0f) + 0.5f;
  alignas(16) uint16_t col[8];
  for (int k = 0; k < 4; ++k) col[k] = col[k + 4] = uint16_t(std::clamp(pm[k], 0.0f, 65280.0f));
  // The alpha test compares the picture's alpha times the point's alpha.
  const float ref = alpha_ref / std::max(c[3], 1e-9f) * 65535.0f;
#if defined(__SSE2__)
  const __m128i col2 = _mm_load_si128(reinterpret_cast<const __m128i*>(col));
#endif
  for (int r = r0; r < r1; ++r) {
    // Stamp columns k map to target columns cx + k.
    int k = std::max(c0 - cx, int(span[r - cy][0]));
    const int k1 = std::min(c1 - cx, int(span[r - cy][1]));
    const uint16_t* in = stamp + size_t(r - cy) * st.sw * 4;
    uint8_t* out = buf + (size_t(r) * tw + cx) * 4;
    if constexpr (kAlphaTest) {
      for (; k < k1; ++k)
        if (float(in[k * 4 + 3]) > ref) over_1px(in + k * 4, col, out + k * 4);
      continue;
    }
#if defined(__SSE2__)
    for (; k + 2 <= k1; k += 2) {
      __m128i* o = reinterpret_cast<__m128i*>(out + k * 4);
      const __m128i res = over_2px(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k * 4)), col2,
                                   _mm_loadl_epi64(o));
      _mm_storel_epi64(o, res);
    }
#endif
    for (; k < k1; ++k) over_1px(in + k * 4, col, out + k * 4);
  }
}

// The same, sampling the picture at every pixel (points too large for
// stamps).
void splat_direct(const Splat& p, const Sampler& sm, float w, float h, int tw, int r_lo, int r_hi, float alpha_ref,
                  uint8_t* buf) {
  const int c0 = std::max(0, first_px(p.left)), c1 = std::min(tw, first_px(double(p.left) + w));
  const int r0 = std::max(r_lo, first_px(p.top)), r1 = std::min(r_hi, first_px(double(p.top) + h));
  for (int r = r0; r < r1; ++r) {
    uint8_t* out = buf + (size_t(r) * tw + c0) * 4;
    for (int k = c0; k < c1; ++k, out += 4) {
      const f4 c = sm.at(float(k) + 0.5f - p.left, float(r) + 0.5f - p.top) * p.color;
      const float a = c[3];
      if (a <= alpha_ref || a <= 0) continue;
      blend_px(out, f4{c[0] * a, c[1] * a, c[2] * a, a} * 255.0f);
    }
  }
}

}  // namespace

bool splat_point_sprites(const Sprite& sp, int frame, const float* xy, const uint8_t* rgba, int count, double size,
                         Color tint, double alpha) {
  State& s = st();
  const Target t = current_target();
  if (t.w <= 0 || t.h <= 0 || !sp.tex) return false;
  if (!quad_program()) return false;
  const TexCopy* tc = texture_copy(sp.tex);
  if (!tc) return false;
  flush();

  // The square in pixels; like GL points, never below one pixel.
  const double pw = std::max(1.0, size * t.sx), ph = std::max(1.0, size * t.sy);
  float fr[4];
  frame_rect(sp, frame, fr);
  const Sampler sm{tc->px.data(), tc->w, tc->h, fr[0] * tc->w, fr[1] * tc->h, float(fr[2] * tc->w / pw),
                   float(fr[3] * tc->h / ph)};
  const float a = float(std::clamp(alpha * s.alpha, 0.0, 1.0));
  if (a <= 0) return true;
  const f4 tint4 = f4{tint.r / 255.f, tint.g / 255.f, tint.b / 255.f, a};
  Pool& workers = pool();
  const Stamps* stamps = nullptr;
  if ((std::ceil(pw) + 1) * (std::ceil(ph) + 1) * kPhases * kPhases <= double(kMaxStampTexels))
    stamps = &stamps_for(sp.tex, fr, pw, ph, sm, workers);

  // Bands of rows, a few per thread, each at least a point high so that a
  // point falls in at most two.
  const int band_h = std::max({int(std::ceil(ph)) + 1, 8, t.h / (workers.size() * 4) + 1});
  const int nbands = (t.h + band_h - 1) / band_h;
  const int nchunks = std::clamp(count / 2048, 1, workers.size());

  // Points in pixels and their bands, by chunks of the input.
  Frame& f = frame_data();
  f.splats.resize(size_t(count));
  if (f.bins.size() < size_t(nchunks) * nbands) f.bins.resize(size_t(nchunks) * nbands);
  f.chunk_lo.assign(size_t(nchunks), t.h);
  f.chunk_hi.assign(size_t(nchunks), 0);
  const float half_w = float(pw / 2), half_h = float(ph / 2);
  workers.run(nchunks, [&](int c) {
    std::vector<int>* bins = f.bins.data() + size_t(c) * nbands;
    for (int b = 0; b < nbands; ++b) bins[b].clear();
    const int i0 = int(int64_t(count) * c / nchunks), i1 = int(int64_t(count) * (c + 1) / nchunks);
    int lo = t.h, hi = 0;
    for (int i = i0; i < i1; ++i) {
      Splat& p = f.splats[size_t(i)];
      p.left = float((xy[2 * i] - t.ox) * t.sx) - half_w;
      p.top = float((xy[2 * i + 1] - t.oy) * t.sy) - half_h;
      if (rgba) {
        const uint8_t* c8 = rgba + size_t(i) * 4;
        p.color = f4{float(c8[0]), float(c8[1]), float(c8[2]), float(c8[3])} * (1.0f / 255.0f) * tint4;
      } else {
        p.color = tint4;
      }
      // Off the target (or not a number): nothing to draw.
      if (!(p.top < float(t.h)) || !(p.top + float(ph) > 0)) continue;
      if (!(p.left < float(t.w)) || !(p.left + float(pw) > 0)) continue;
      const int r0 = std::max(first_px(p.top), 0), r1 = std::min(first_px(double(p.top) + ph), t.h) - 1;
      if (r1 < r0) continue;
      lo = std::min(lo, r0);
      hi = std::max(hi, r1 + 1);
      const int b0 = r0 / band_h, b1 = r1 / band_h;
      for (int b = b0; b <= b1; ++b) bins[b].push_back(i);
    }
    f.chunk_lo[size_t(c)] = lo;
    f.chunk_hi[size_t(c)] = hi;
  });
  const int row_lo = *std::min_element(f.chunk_lo.begin(), f.chunk_lo.end());
  const int row_hi = *std::max_element(f.chunk_hi.begin(), f.chunk_hi.end());
  if (row_lo >= row_hi) return true;

  f.buf.resize(size_t(t.w) * t.h * 4);
  const float ref = s.alpha_ref;
  workers.run(nbands, [&](int b) {
    const int lo = std::max(row_lo, b * band_h), hi = std::min(row_hi, (b + 1) * band_h);
    if (lo >= hi) return;
    uint8_t* buf = f.buf.data();
    std::memset(buf + size_t(lo) * t.w * 4, 0, size_t(hi - lo) * t.w * 4);
    for (int c = 0; c < nchunks; ++c)
      for (int i : f.bins[size_t(c) * nbands + b]) {
        if (stamps && ref >= 0)
          splat_stamp<true>(f.splats[size_t(i)], *stamps, t.w, lo, hi, ref, buf);
        else if (stamps)
          splat_stamp<false>(f.splats[size_t(i)], *stamps, t.w, lo, hi, ref, buf);
        else
          splat_direct(f.splats[size_t(i)], sm, float(pw), float(ph), t.w, lo, hi, ref, buf);
      }
  });
  const int rows = row_hi - row_lo;
  // Up to the GPU: the touched rows only.
  stream_texture(t.w, t.h);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row_lo, t.w, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                  f.buf.data() + size_t(row_lo) * t.w * 4);

  // Target row r is GL row r (the top row of the target is row 0).
  const float y0 = float(row_lo) / float(t.h), y1 = float(row_hi) / float(t.h);
  const float quad[16] = {-1, 2 * y0 - 1, 0, y0, 1, 2 * y0 - 1, 1, y0,
                          -1, 2 * y1 - 1, 0, y1, 1, 2 * y1 - 1, 1, y1};
  GlSide& g = gl_side();
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glViewport(0, 0, t.w, t.h);
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (s.bound_program != g.program) {
    glUseProgram(g.program);
    s.bound_program = g.program;
  }
  glUniform1i(g.u_tex, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
  const ClipScope clip(t);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++s.draw_calls;
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  return true;
}

namespace {
int soft_renderer = -1;  // unknown until asked, per context
}

bool software_rasteriser() {
  if (soft_renderer < 0) {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    soft_renderer = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                    name.find("SwiftShader") != std::string::npos;
  }
  return soft_renderer == 1;
}

void splat_shutdown() {
  GlSide& g = gl_side();
  if (st().ready) {
    if (g.program) glDeleteProgram(g.program);
    for (GLuint tex : g.tex)
      if (tex) glDeleteTextures(1, &tex);
  }
  g = GlSide{};
  Frame& f = frame_data();
  f = Frame{};
  stamp_cache().clear();
  soft_renderer = -1;
}

}  // namespace eng::gfx::detail
