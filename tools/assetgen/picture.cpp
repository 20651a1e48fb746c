// Placeholder pictures: a flat shape with a dark rim and a small name tag in
// its bottom-left corner, out of the way of what the game draws on it.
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
// centred (or from the box's left edge), only over pixels that are already
// part of the shape.
void draw_text(Image& img, const std::string& text, int bx, int by, int bw, int bh, Rgba ink, bool centred = true) {
  if (text.empty() || bw < 6 || bh < 6) return;
  std::lock_guard<std::mutex> lock(ttf_lock());
  int pt = std::min(72, static_cast<int>(bh * 0.9));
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
  int ox = centred ? bx + (bw - s->w) / 2 : bx, oy = by + (bh - s->h) / 2;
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

namespace {

int rim_of(const PictureDef& p) {
  if (p.kind == PictureKind::Background) return 0;  // it fills the screen: no edge to show
  return std::min(p.width, p.height) >= 12 ? std::max(1, std::min(p.width, p.height) / 40) : 0;
}
int outline_of(const PictureDef& p) { return std::max(3, std::min(p.width, p.height) / 14); }

}  // namespace

TagBox tag_box(const PictureDef& p) {
  if (p.label.empty() || p.kind == PictureKind::Button || p.kind == PictureKind::Overlay) return {};
  const int w = p.width, h = p.height;
  const int lh = std::clamp(std::min(w, h) / 4, 10, 28);
  if (std::min(w, h) < 24) return {};
  if (p.kind == PictureKind::Background) {
    // The reference area is centred in the picture and always in view; its
    // bottom-right corner is clear of the puzzles' piece bar on the left.
    const int tw = std::min(w, kReferenceWidth / 3);
    const int right = std::min(w, (w + kReferenceWidth) / 2) - 12;
    const int bottom = std::min(h, (h + kReferenceHeight) / 2) - 10;
    return {std::max(0, right - tw), std::max(0, bottom - lh), tw, lh};
  }
  // The bottom-most band of the tag's height where the shape is solid over a
  // good part of the width, from that band's left end (the top of a picture
  // is where the game puts markers such as the menu's arrow).
  const int m = (p.kind == PictureKind::Slot ? outline_of(p) : rim_of(p)) + 2;
  std::vector<int> left(h, w), right(h, -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (shape_contains(p.shape, x + 0.5 - m, y + 0.5, w, h) && shape_contains(p.shape, x + 0.5 + m, y + 0.5, w, h) &&
          shape_contains(p.shape, x + 0.5, y + 0.5 - m, w, h) && shape_contains(p.shape, x + 0.5, y + 0.5 + m, w, h)) {
        left[y] = std::min(left[y], x);
        right[y] = std::max(right[y], x);
      }
  const int want = std::min(w - 2 * m, std::max(lh * 2, w * 2 / 5));
  for (int y = h - lh; y >= 0; --y) {
    int l = 0, r = w;
    for (int k = y; k < y + lh; ++k) l = std::max(l, left[k]), r = std::min(r, right[k]);
    if (r - l + 1 >= want) return {l + 1, y, std::min(r - l, std::max(want, w * 3 / 5)), lh};
  }
  return {};
}

Image render_picture(const PictureDef& p) {
  Image img;
  img.width = p.width * p.frames;
  img.height = p.height;
  img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
  const double w = p.width, h = p.height;
  const bool outline = p.kind == PictureKind::Slot;
  const int rim = outline ? outline_of(p) : rim_of(p);
  const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
  const TagBox tag = tag_box(p);
  for (int f = 0; f < p.frames; ++f) {
    // Later frames grow darker, so frames tell apart even without the number.
    Rgba fill = p.frames > 1 ? mix(p.color, black, 0.45 * f / (p.frames - 1)) : p.color;
    Rgba edge = outline ? mix(fill, white, 0.35) : mix(fill, black, 0.45);
    // A slot is the outline of its piece: a solid rim around a see-through inside.
    const uint8_t inside_alpha = outline ? static_cast<uint8_t>(p.color.a * 0.3) : p.color.a;
    const uint8_t rim_alpha = outline ? uint8_t(255) : p.color.a;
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
        d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = border ? rim_alpha : inside_alpha;
      }
    }
    Rgba ink = !outline && luminance(fill) > 140 ? Rgba{20, 20, 30, 255} : white;
    int x0 = f * p.width;
    if (!p.title.empty()) draw_text(img, p.title, x0 + p.width / 10, p.height / 4, p.width * 4 / 5, p.height / 2, ink);
    if (tag.w > 0) {
      const std::string text = p.frames > 1 ? p.label + " " + std::to_string(f) : p.label;
      draw_text(img, text, x0 + tag.x, tag.y, tag.w, tag.h, ink, false);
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
