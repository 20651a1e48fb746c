// Textures and sprites: loading, the placeholder, skeletal records, sprites
// made from pixels, surfaces and the screen, and sprite drawing.
#include <algorithm>
#include <cmath>
#include <list>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "decode_worker.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "internal.h"

namespace eng::gfx::detail {

namespace {
constexpr uint32_t kPlaceholderId = 1;  // fixed for the life of the process

void set_params() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
}  // namespace

namespace {
size_t g_textures = 0;

// The notes: under each name, the pictures loaded while it was the current
// one (and what the game added by hand), each once, in first-noted order.
struct Records {
  static constexpr uint64_t kMaxFileBytes = 512 * 1024;
  static constexpr size_t kMaxNames = 512, kMaxEntries = 512, kMaxEntryBytes = 512;

  std::string current;  // "" while nothing is noted
  std::unordered_map<std::string, std::vector<std::string>> lists;
  std::unordered_map<std::string, std::unordered_set<std::string>> seen;
  std::filesystem::path file;  // where they are kept ("" for nowhere)
  bool changed = false;        // since the last write

  void add(const std::string& name, const std::string& entry) {
    if (name.empty() || entry.empty() || entry.size() > kMaxEntryBytes) return;
    if (!lists.count(name) && lists.size() >= kMaxNames) return;
    std::vector<std::string>& list = lists[name];
    if (list.size() >= kMaxEntries || !seen[name].insert(entry).second) return;
    list.push_back(entry);
    changed = true;
  }
  void clear() {
    lists.clear();
    seen.clear();
    changed = false;
  }
  std::string encode() const {
    nlohmann::json names = nlohmann::json::object();
    for (const auto& [name, list] : lists) names[name] = list;
    return nlohmann::json{{"version", 1}, {"notes", std::move(names)}}.dump() + "\n";
  }
  // Whatever the file holds that is sound; anything else in it is ignored.
  void decode(const std::string& bytes) {
    const nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (!j.is_object() || j.value("version", 0) != 1 || !j.contains("notes") || !j["notes"].is_object()) return;
    for (const auto& [name, list] : j["notes"].items()) {
      if (!list.is_array()) continue;
      for (const auto& e : list)
        if (e.is_string()) add(name, e.get<std::string>());
    }
    changed = false;
  }
};
Records& records() {
  static Records r;
  return r;
}

}  // namespace

Texture::~Texture() {
  if (id) --g_textures;
  if (id && st().ready) glDeleteTextures(1, &id);
}

TexturePtr texture_from_rgba(const uint8_t* rgba, int w, int h) {
  if (!st().ready || w <= 0 || h <= 0) return nullptr;
  flush();
  auto t = std::make_shared<Texture>();
  t->w = w;
  t->h = h;
  glGenTextures(1, &t->id);
  if (t->id) ++g_textures;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t->id);
  set_params();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (rgba) {
    const size_t n = size_t(w) * h * 4;
    t->opaque = true;
    for (size_t i = 3; i < n; i += 4)
      if (rgba[i] != 255) {
        t->opaque = false;
        break;
      }
  }
  return t;
}

TexturePtr texture_empty(int w, int h) { return texture_from_rgba(nullptr, w, h); }

Sprite* sprite_ptr(SpriteId s) {
  auto it = st().sprites.find(s.id);
  return it == st().sprites.end() ? nullptr : &it->second;
}

SpriteId add_sprite(Sprite s) {
  const uint32_t id = next_id();
  st().sprites[id] = std::move(s);
  return SpriteId{id};
}

void frame_rect(const Sprite& sp, int frame, float out[4]) {
  const int n = std::max(1, sp.frames);
  frame = ((frame % n) + n) % n;
  const double tw = sp.tex ? sp.tex->w : 1, th = sp.tex ? sp.tex->h : 1;
  out[0] = float(frame * sp.w / tw);
  out[1] = 0;
  out[2] = float(sp.w / tw);
  out[3] = float(sp.h / th);
}

void sprites_init() {
  // Magenta and black squares of 8 pixels.
  std::vector<uint8_t> px(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &px[size_t(y * 64 + x) * 4];
      const bool m = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = m ? 255 : 0;
      p[1] = 0;
      p[2] = m ? 255 : 0;
      p[3] = 255;
    }
  Sprite sp;
  sp.tex = texture_from_rgba(px.data(), 64, 64);
  sp.w = sp.h = 64;
  st().sprites[kPlaceholderId] = std::move(sp);
  const uint8_t white[4] = {255, 255, 255, 255};
  st().white = texture_from_rgba(white, 1, 1);
}

void sprites_shutdown() {
  // The worker's decodes in flight end; what it had not begun is dropped.
  Records& r = records();
  if (r.changed && !r.file.empty()) decode_worker().write_later(r.file, r.encode());
  r.changed = false;
  r.file.clear();
  r.current.clear();
  decode_worker().stop();
  State& s = st();
  s.text_cache.clear();
  s.sprites.clear();
  s.white.reset();
}

}  // namespace eng::gfx::detail

namespace eng::gfx {
using namespace detail;

bool picture_size(const std::string& bytes, uint32_t* w, uint32_t* h) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return false;
  auto be32 = [&](size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  };
  *w = be32(16);
  *h = be32(20);
  return true;
}

namespace {

// Decoded pictures kept after their sprites are gone, so that a room loading
// a picture the last one had (or itself again) pays an upload, not a decode.
// Keyed by path and the file's bytes; the least recently used go first once
// the kept pixels pass the limit.
class PictureCache {
 public:
  static constexpr size_t kLimitBytes = size_t(96) << 20;

  PixelsPtr find(const std::string& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.second);
    return it->second.first;
  }
  // Whether some decode of the file is kept (it counts as used now).
  bool holds_path(const std::string& path) {
    auto it = key_of_path_.find(path);
    return it != key_of_path_.end() && find(it->second) != nullptr;
  }
  void put(const std::string& key, PixelsPtr px) {
    if (!px || px->rgba.size() > kLimitBytes) return;
    if (auto it = map_.find(key); it != map_.end()) drop(it);
    order_.push_front(key);
    bytes_ += px->rgba.size();
    map_.emplace(key, std::make_pair(std::move(px), order_.begin()));
    key_of_path_[path_of(key)] = key;
    while (bytes_ > kLimitBytes && !order_.empty()) drop(map_.find(order_.back()));
  }
  void clear() {
    map_.clear();
    order_.clear();
    key_of_path_.clear();
    bytes_ = 0;
  }
  size_t bytes() const { return bytes_; }

 private:
  using Map = std::unordered_map<std::string, std::pair<PixelsPtr, std::list<std::string>::iterator>>;
  static std::string path_of(const std::string& key) { return key.substr(0, key.find('\n')); }
  void drop(Map::iterator it) {
    if (auto k = key_of_path_.find(path_of(it->first)); k != key_of_path_.end() && k->second == it->first)
      key_of_path_.erase(k);
    bytes_ -= it->second.first->rgba.size();
    order_.erase(it->second.second);
    map_.erase(it);
  }
  Map map_;
  std::list<std::string> order_;
  std::unordered_map<std::string, std::string> key_of_path_;  // the newest key of each file
  size_t bytes_ = 0;
};

PictureCache& picture_cache() {
  static PictureCache c;
  return c;
}

uint64_t g_decodes = 0;

// The file's pixels: kept ones when the same bytes were decoded before, the
// worker's when it has (or is making) them, else decoded here.
PixelsPtr decode_picture(const std::string& asset_path, const std::string& bytes) {
  const std::string key = picture_key(asset_path, bytes);
  if (PixelsPtr kept = picture_cache().find(key)) return kept;
  // Decoded ahead from the same bytes; a file changed since is decoded anew.
  if (std::optional<Decoded> d = decode_worker().claim(asset_path); d && d->key == key) {
    picture_cache().put(key, d->pixels);
    return d->pixels;
  }
  std::string error;
  PixelsPtr px = decode_png(bytes, &error);
  if (!px) {
    std::fprintf(stderr, "sprite_load %s: %s\n", asset_path.c_str(), error.c_str());
    return nullptr;
  }
  ++g_decodes;
  picture_cache().put(key, px);
  return px;
}

}  // namespace

uint64_t picture_decodes() { return g_decodes; }
size_t sprite_count() { return st().sprites.size(); }
size_t texture_count() { return g_textures; }
size_t picture_cache_bytes() { return picture_cache().bytes(); }
void picture_cache_clear() { picture_cache().clear(); }

void prefetch_pictures(std::vector<std::string> asset_paths) {
  if (!st().ready) return;
  // Kept decodes count as used now, so the next room's pictures are the last
  // to leave the cache.
  std::erase_if(asset_paths, [](const std::string& p) { return picture_cache().holds_path(p); });
  decode_worker().enqueue(asset_paths);
}

uint64_t picture_prefetch_decodes() { return decode_worker().decodes(); }
size_t picture_prefetch_pending() { return decode_worker().queued(); }

void pictures_take_decoded() {
  for (Decoded& d : decode_worker().take_finished()) picture_cache().put(d.key, std::move(d.pixels));
}

void picture_record_to(const std::string& name) {
  Records& r = records();
  r.current = name;
  // What the last scene noted goes to disk on the worker, not in this frame.
  if (r.changed && !r.file.empty() && st().ready) {
    decode_worker().write_later(r.file, r.encode());
    r.changed = false;
  }
}

void picture_record_add(const std::string& name, const std::string& entry) { records().add(name, entry); }

void picture_records_keep(const std::string& file_name) {
  Records& r = records();
  r.clear();
  r.file = storage::save_path(file_name);
  if (std::optional<std::string> bytes = storage::read_file(r.file, Records::kMaxFileBytes)) r.decode(*bytes);
}

std::vector<std::string> recorded_pictures(const std::string& name) {
  const Records& r = records();
  auto it = r.lists.find(name);
  return it == r.lists.end() ? std::vector<std::string>{} : it->second;
}

SpriteId sprite_load(const std::string& asset_path, int frames, double xorig, double yorig) {
  if (!st().ready) return {};
  std::string why;
  std::optional<std::string> bytes = read_picture_file(asset_path, &why);
  if (!bytes) {
    if (!why.empty()) platform::log_line("sprite_load " + asset_path + ": " + why);
    return {};
  }
  PixelsPtr px = decode_picture(asset_path, *bytes);
  if (!px) return {};
  const int w = px->w, h = px->h;
  frames = std::max(1, std::min(frames, w));
  // A new sprite every time, as from a fresh decode: its own origin, no
  // state from an earlier one.
  Sprite sp;
  sp.tex = texture_from_rgba(px->rgba.data(), w, h);
  if (!sp.tex) return {};
  sp.pixels = std::move(px);
  sp.frames = frames;
  sp.w = w / frames;
  sp.h = h;
  sp.xorig = xorig;
  sp.yorig = yorig;
  records().add(records().current, asset_path);
  return add_sprite(std::move(sp));
}

SpriteId sprite_placeholder() { return SpriteId{1}; }

bool sprite_exists(SpriteId s) { return sprite_ptr(s) != nullptr; }

void sprite_delete(SpriteId s) {
  if (s == sprite_placeholder()) return;
  if (sprite_ptr(s)) flush();  // pending draws may use its texture
  st().sprites.erase(s.id);
}

int sprite_width(SpriteId s) {
  Sprite* sp = sprite_ptr(s);
  return sp ? sp->w : 0;
}
int sprite_height(SpriteId s) {
  Sprite* sp = sprite_ptr(s);
  return sp ? sp->h : 0;
}
int sprite_frames(SpriteId s) {
  Sprite* sp = sprite_ptr(s);
  return sp ? sp->frames : 0;
}
double sprite_xorigin(SpriteId s) {
  Sprite* sp = sprite_ptr(s);
  return sp ? sp->xorig : 0;
}
double sprite_yorigin(SpriteId s) {
  Sprite* sp = sprite_ptr(s);
  return sp ? sp->yorig : 0;
}
void sprite_set_origin(SpriteId s, double xo, double yo) {
  if (Sprite* sp = sprite_ptr(s)) {
    sp->xorig = xo;
    sp->yorig = yo;
  }
}

bool sprite_is_skeletal(SpriteId s) {
  Sprite* sp = sprite_ptr(s);
  return sp && sp->skeleton != nullptr;
}

SpriteId sprite_from_skeleton(std::shared_ptr<SkeletonData> data, int w, int h, double xorig, double yorig) {
  if (!data) return {};
  Sprite sp;
  sp.skeleton = std::move(data);
  sp.w = w;
  sp.h = h;
  sp.xorig = xorig;
  sp.yorig = yorig;
  return add_sprite(std::move(sp));
}

std::shared_ptr<SkeletonData> sprite_skeleton(SpriteId s) {
  Sprite* sp = sprite_ptr(s);
  return sp ? sp->skeleton : nullptr;
}

SpriteId sprite_from_pixels(const std::vector<uint8_t>& rgba, int w, int h, double xorig, double yorig) {
  if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * h * 4) return {};
  Sprite sp;
  sp.tex = texture_from_rgba(rgba.data(), w, h);
  if (!sp.tex) return {};
  sp.w = w;
  sp.h = h;
  sp.xorig = xorig;
  sp.yorig = yorig;
  return add_sprite(std::move(sp));
}

SpriteId sprite_from_surface(SurfaceId s, int x, int y, int w, int h, double xorig, double yorig) {
  Surface* sf = s == st().app_surface ? app_surface_for_read() : surface_ptr(s);
  if (!sf) return {};
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(sf->w, x + w), y1 = std::min(sf->h, y + h);
  if (x1 <= x0 || y1 <= y0) return {};
  flush();
  Sprite sp;
  sp.tex = texture_empty(x1 - x0, y1 - y0);
  // Surfaces keep row 0 at the top like textures, so the copy is straight.
  glBindFramebuffer(GL_FRAMEBUFFER, sf->fbo);
  glBindTexture(GL_TEXTURE_2D, sp.tex->id);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x0, y0, x1 - x0, y1 - y0);
  sp.w = x1 - x0;
  sp.h = y1 - y0;
  sp.xorig = xorig;
  sp.yorig = yorig;
  return add_sprite(std::move(sp));
}

SpriteId sprite_from_screen() {
  const State& s = st();
  return sprite_from_screen(Rect{0, 0, double(s.win_w), double(s.win_h)});
}

Rect sprite_uv_rect(SpriteId s, int frame) {
  Sprite* sp = sprite_ptr(s);
  if (!sp || !sp->tex) return {0, 0, 1, 1};
  float r[4];
  frame_rect(*sp, frame, r);
  return {r[0], r[1], double(r[0]) + r[2], double(r[1]) + r[3]};
}

SpriteId sprite_from_screen(const Rect& region) {
  State& s = st();
  if (!s.ready || !s.presented) return {};
  Surface* f = s.win_fbo[1 - s.win_draw].get();
  if (!f) return {};
  const int x0 = std::clamp(int(std::lround(region.left)), 0, f->w);
  const int y0 = std::clamp(int(std::lround(region.top)), 0, f->h);
  const int x1 = std::clamp(int(std::lround(region.right)), x0, f->w);
  const int y1 = std::clamp(int(std::lround(region.bottom)), y0, f->h);
  if (x1 <= x0 || y1 <= y0) return {};
  // A copy on the GPU of the last presented frame: nothing is read back.
  // Window frames keep row 0 at the top like textures, so it is straight.
  flush();
  Sprite sp;
  sp.tex = texture_empty(x1 - x0, y1 - y0);
  if (!sp.tex) return {};
  glBindFramebuffer(GL_FRAMEBUFFER, f->fbo);
  glBindTexture(GL_TEXTURE_2D, sp.tex->id);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x0, y0, x1 - x0, y1 - y0);
  sp.w = x1 - x0;
  sp.h = y1 - y0;
  return add_sprite(std::move(sp));
}

std::vector<uint8_t> sprite_pixels(SpriteId s, int frame) {
  Sprite* sp = sprite_ptr(s);
  if (!sp || !sp->tex) return {};
  float r[4];
  frame_rect(*sp, frame, r);
  if (const Pixels* px = sp->pixels.get()) {
    // From the decoded pixels: nothing is read back from the GPU.
    const int x0 = int(std::lround(r[0] * px->w));
    std::vector<uint8_t> out(size_t(sp->w) * sp->h * 4, 0);
    if (x0 < 0 || x0 + sp->w > px->w || sp->h > px->h) return out;
    for (int y = 0; y < sp->h; ++y)
      std::memcpy(&out[size_t(y) * sp->w * 4], &px->rgba[(size_t(y) * px->w + x0) * 4], size_t(sp->w) * 4);
    return out;
  }
  return read_texture(sp->tex->id, int(std::lround(r[0] * sp->tex->w)), 0, sp->w, sp->h);
}

// ---- sprite drawing -------------------------------------------------------

namespace {

bool source(SpriteId s, double frame, QuadSource& q, Sprite*& out) {
  // Gone sprites draw nothing; skeletal ones are drawn by the skeleton module.
  Sprite* sp = sprite_ptr(s);
  if (!sp || !sp->tex) return false;
  q.texture = sp->tex->id;
  q.tw = sp->tex->w;
  q.th = sp->tex->h;
  q.opaque = sp->tex->opaque;
  frame_rect(*sp, int(std::floor(frame)), q.frame);
  out = sp;
  return true;
}

void draw_with(SpriteId s, const SpriteDraw& d, uint32_t shader) {
  QuadSource q;
  Sprite* sp = nullptr;
  if (!source(s, d.frame, q, sp)) return;
  draw_quad(q, sp->w, sp->h, sp->xorig, sp->yorig, d.x, d.y, d.xscale, d.yscale, d.angle, d.color,
            d.alpha * st().alpha, shader);
}

}  // namespace

void draw_sprite(SpriteId s, const SpriteDraw& d) { draw_with(s, d, 0); }

void draw_sprite(SpriteId s, double frame, double x, double y) {
  SpriteDraw d;
  d.frame = frame;
  d.x = x;
  d.y = y;
  draw_sprite(s, d);
}

void draw_sprite_part(SpriteId s, double frame, double left, double top, double w, double h, double x, double y,
                      double xscale, double yscale, Color c, double alpha) {
  QuadSource q;
  Sprite* sp = nullptr;
  if (!source(s, frame, q, sp) || sp->w <= 0 || sp->h <= 0) return;
  left = std::max(0.0, left);
  top = std::max(0.0, top);
  w = std::min(w, sp->w - left);
  h = std::min(h, sp->h - top);
  if (w <= 0 || h <= 0) return;
  q.pu0 = left / sp->w;
  q.pv0 = top / sp->h;
  q.pu1 = (left + w) / sp->w;
  q.pv1 = (top + h) / sp->h;
  draw_quad(q, w, h, 0, 0, x, y, xscale, yscale, 0, c, alpha * st().alpha);
}

void draw_sprite_stretched(SpriteId s, double frame, double x, double y, double w, double h, Color c,
                           double alpha) {
  QuadSource q;
  Sprite* sp = nullptr;
  if (!source(s, frame, q, sp) || sp->w <= 0 || sp->h <= 0) return;
  draw_quad(q, w, h, 0, 0, x, y, 1, 1, 0, c, alpha * st().alpha);
}

void draw_sprite_silhouette(SpriteId s, const SpriteDraw& d) { draw_with(s, d, st().silhouette_shader); }

void draw_sprite_grey(SpriteId s, const SpriteDraw& d) { draw_with(s, d, st().grey_shader); }

}  // namespace eng::gfx
