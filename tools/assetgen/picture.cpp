// Placeholder pictures: a flat shape with a dark rim and its name on it.
#include "assetgen.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace assetgen {

namespace {

double sq(double v) { return v * v; }

bool in_rounded(double x, double y, double x0, double y0, double x1, double y1, double r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return sq(x - cx) + sq(y - cy) <= r * r;
}

Rgba mix(Rgba a, Rgba b, double t) {
  auto m = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), a.a};
}

double luminance(Rgba c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// SDL_ttf is not thread safe; every use of it goes through this lock.
std::mutex& ttf_lock() {
  static std::mutex m;
  return m;
}

const char* font_file() {
  static const char* chosen = [] {
    if (const char* env = std::getenv("ASSETGEN_FONT")) return env;
    for (const char* f : {"/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
      if (fs::exists(f)) return f;
    return static_cast<const char*>(nullptr);
  }();
  return chosen;
}

// The opened fonts by point size. They stay open for the run and are closed,
// with the library, when the program ends.
class FontCache {
 public:
  ~FontCache() {
    for (auto& [pt, f] : fonts_)
      if (f) TTF_CloseFont(f);
    fonts_.clear();
    if (TTF_WasInit()) TTF_Quit();
  }
  TTF_Font* at(int pt) {
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    auto& f = fonts_[pt];
    if (!f) {
      if (!font_file()) throw std::runtime_error("no font found (set ASSETGEN_FONT)");
      f = TTF_OpenFont(font_file(), pt);
      if (!f) throw std::runtime_error(std::string("cannot open font: ") + TTF_GetError());
    }
    return f;
  }

 private:
  std::map<int, TTF_Font*> fonts_;
};

TTF_Font* font_at(int pt) {
  static FontCache fonts;
  return fonts.at(pt);
}

// Writes `text` as large as fits into the box (bx, by, bw, bh) of img,
// centred, only over pixels that are already part of the shape.
void draw_text(Image& img, const std::string& text, int bx, int by, int bw, int bh, Rgba ink) {
  if (text.empty() || bw < 6 || bh < 6) return;
  std::lock_guard<std::mutex> lock(ttf_lock());
  int pt = std::min(72, static_cast<int>(bh * 0.8));
  int tw = 0, th = 0;
  for (; pt >= 6; pt = pt > 14 ? pt * 7 / 8 : pt - 1) {
    TTF_SizeUTF8(font_at(pt), text.c_str(), &tw, &th);
    if (tw <= bw && th <= bh * 1.25) break;
  }
  if (pt < 6) return;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_at(pt), text.c_str(), white);
  if (!rendered) return;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (!s) return;
  int ox = bx + (bw - s->w) / 2, oy = by + (bh - s->h) / 2;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      int px = ox + x, py = oy + y;
      if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
      uint8_t a = row[x * 4 + 3];
      uint8_t* d = &img.rgba[(static_cast<size_t>(py) * img.width + px) * 4];
      if (a == 0 || d[3] == 0) continue;
      double t = a / 255.0;
      d[0] = static_cast<uint8_t>(std::lround(d[0] + (ink.r - d[0]) * t));
      d[1] = static_cast<uint8_t>(std::lround(d[1] + (ink.g - d[1]) * t));
      d[2] = static_cast<uint8_t>(std::lround(d[2] + (ink.b - d[2]) * t));
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
}

}  // namespace

bool shape_contains(Shape s, double x, double y, double w, double h) {
  if (x < 0 || y < 0 || x > w || y > h) return false;
  switch (s) {
    case Shape::Rect:
      return true;
    case Shape::Rounded:
      return in_rounded(x, y, 0, 0, w, h, std::min(w, h) * 0.22);
    case Shape::Ellipse:
      return sq((x - w / 2) / (w / 2)) + sq((y - h / 2) / (h / 2)) <= 1.0;
    case Shape::Frame: {
      double t = std::max(2.0, std::min(w, h) * 0.12);
      return x < t || y < t || x > w - t || y > h - t;
    }
    case Shape::Arrow:  // pointing right
      if (x <= 0.6 * w && y >= 0.3 * h && y <= 0.7 * h) return true;
      return x >= 0.5 * w && std::fabs(y - h / 2) <= (h / 2) * (w - x) / (0.5 * w);
    case Shape::Hand:  // pointing up: one finger over a palm
      return in_rounded(x, y, 0.36 * w, 0.02 * h, 0.58 * w, 0.62 * h, 0.11 * w) ||
             in_rounded(x, y, 0.14 * w, 0.45 * h, 0.86 * w, 0.98 * h, 0.18 * std::min(w, h)) ||
             in_rounded(x, y, 0.58 * w, 0.40 * h, 0.96 * w, 0.62 * h, 0.08 * std::min(w, h));
    case Shape::Diamond:
      return std::fabs(x - w / 2) / (w / 2) + std::fabs(y - h / 2) / (h / 2) <= 1.0;
  }
  return false;
}

Image render_picture(const PictureDef& p) {
  Image img;
  img.width = p.width * p.frames;
  img.height = p.height;
  img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
  const double w = p.width, h = p.height;
  const int rim = std::min(p.width, p.height) >= 12 ? std::max(1, std::min(p.width, p.height) / 40) : 0;
  const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
  for (int f = 0; f < p.frames; ++f) {
    // Later frames grow darker, so frames tell apart even without the number.
    Rgba fill = p.frames > 1 ? mix(p.color, black, 0.45 * f / (p.frames - 1)) : p.color;
    Rgba edge = mix(fill, black, 0.45);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        double cx = x + 0.5, cy = y + 0.5;
        if (!shape_contains(p.shape, cx, cy, w, h)) continue;
        bool border = rim > 0 && (!shape_contains(p.shape, cx - rim, cy, w, h) ||
                                  !shape_contains(p.shape, cx + rim, cy, w, h) ||
                                  !shape_contains(p.shape, cx, cy - rim, w, h) ||
                                  !shape_contains(p.shape, cx, cy + rim, w, h));
        Rgba c = border ? edge : fill;
        uint8_t* d = &img.rgba[(static_cast<size_t>(y) * img.width + f * p.width + x) * 4];
        d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = p.color.a;
      }
    }
    Rgba ink = luminance(fill) > 140 ? Rgba{20, 20, 30, 255} : white;
    int x0 = f * p.width;
    // The label goes where the shape is widest and solid.
    int bx = x0 + p.width / 8, bw = p.width - p.width / 4, by = p.height / 4, bh = p.height / 2;
    if (p.shape == Shape::Frame) {
      int t = static_cast<int>(std::max(2.0, std::min(w, h) * 0.12));
      bx = x0 + t, bw = p.width - 2 * t, by = 0, bh = t;
    } else if (p.shape == Shape::Arrow) {
      bx = x0 + p.width / 20, bw = p.width * 11 / 20, by = p.height * 3 / 10, bh = p.height * 2 / 5;
    } else if (p.shape == Shape::Hand) {
      bx = x0 + p.width / 5, bw = p.width * 3 / 5, by = p.height * 55 / 100, bh = p.height * 35 / 100;
    } else if (p.shape == Shape::Ellipse || p.shape == Shape::Diamond) {
      bx = x0 + p.width * 3 / 16, bw = p.width * 5 / 8, by = p.height * 5 / 16, bh = p.height * 3 / 8;
    }
    if (p.frames > 1 && p.shape != Shape::Frame) {
      draw_text(img, p.label, bx, by, bw, bh * 11 / 20, ink);
      draw_text(img, std::to_string(f), bx, by + bh * 11 / 20, bw, bh * 9 / 20, ink);
    } else if (p.frames > 1) {
      draw_text(img, p.label + " " + std::to_string(f), bx, by, bw, bh, ink);
    } else {
      draw_text(img, p.label, bx, by, bw, bh, ink);
    }
  }
  return img;
}

void write_png(const Image& img, const fs::path& file) {
  fs::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.rgba.data()), img.width,
                                                      img.height, 32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error(std::string("SDL surface: ") + SDL_GetError());
  fs::path tmp = file;
  tmp += ".tmp";
  int rc = IMG_SavePNG(s, tmp.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error(std::string("cannot write PNG: ") + IMG_GetError());
  fs::rename(tmp, file);
}

void write_picture(const PictureDef& def, const fs::path& file) { write_png(render_picture(def), file); }

}  // namespace assetgen
