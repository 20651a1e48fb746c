// Placeholder asset generator: what it writes is what the game can load.
#include "assetgen.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <fstream>
#include <set>

namespace {

using namespace assetgen;

// A throwaway project folder. Manifest files go under manifest/, the generator writes to out/, and
// the whole tree is deleted when the object leaves scope. Use it by reference or pointer, as the
// tests do: a copy would delete the same folder a second time while the original still needs it.
class TempDir {
 public:
  TempDir() {
    static int n = 0;
    // The process id keeps test programs that run at the same time apart, and the counter
    // separates several folders in one process, such as the pair in
    // SameManifestGivesTheSameBytesInAnyFolder.
    path_ = fs::temp_directory_path() / ("assetgen_test_" + std::to_string(getpid()) + "_" + std::to_string(n++));
    // A process that died before its destructor ran may have left a folder under the same id, so
    // it is cleared first. Stale outputs would otherwise be taken for results of this run.
    fs::remove_all(path_);
    // Makes manifest/ but not out/. BadManifest depends on this: it takes a missing out/ as proof
    // that nothing was written.
    fs::create_directories(path_ / "manifest");
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  fs::path out() const { return path_ / "out"; }
  // Replaces a file of the same name, which is how a test edits its manifest between two runs. The
  // temporary stream closes at the end of the statement, so the text is on disk before run() reads
  // it.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / "manifest" / name) << text;
  }
  // Runs the generator on this folder. The manifest option is the folder that holds manifest/, not
  // manifest/ itself. Without an argument no pack folder is passed on, and
  // LinesHaveSpokenLengthsAndDifferByName checks that no packs appear then.
  RunReport run(std::optional<fs::path> packs = std::nullopt) const {
    Options o;
    o.manifest = path_;
    o.out = out();
    o.packs_out = packs;
    o.threads = 4;
    // The namespace has to be spelled out: inside the class a plain run would find this member
    // function and not the generator's.
    return assetgen::run(o);
  }

 private:
  fs::path path_;
};

// Loads a picture as tightly packed RGBA bytes. A file that can't be loaded gives a non-fatal
// failure and an empty Image, because the fatal ASSERT macros can't be used in a function that
// returns a value. Check the size with ASSERT before reading pixels from the result.
Image load_png(const fs::path& file) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  EXPECT_NE(raw, nullptr) << file << ": " << IMG_GetError();
  Image img;
  if (!raw) return img;
  // RGBA32 means the byte order R, G, B, A on any machine, so index 3 of a pixel is its alpha
  // whatever format the PNG was stored in.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  img.width = s->w;
  img.height = s->h;
  img.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  // Rows are copied one at a time because a surface's pitch may be larger than width * 4; one big
  // copy would then shift each following row.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&img.rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  return img;
}

// Points at the four bytes of one pixel. In a picture 100 wide, x = 3, y = 2 gives byte (2 * 100 +
// 3) * 4 = 812. There is no range check, so the caller must keep x and y inside the picture.
const uint8_t* px(const Image& img, int x, int y) { return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4]; }

// A decoded sound. The header's length and the number of frames really decoded are kept apart so
// that a test can compare both with the length it wants. Peak, first, last and samples come from
// the first channel.
struct Decoded {
  long frames = 0;     // as the stream header says
  long read = 0;       // as decoded
  float peak = 0, first = 0, last = 0;
  std::vector<float> samples;
};

// Decodes a whole OGG file into memory. A file that can't be opened as Vorbis adds a failure and
// returns an all-zero result with no samples, so the caller's length and peak checks fail too.
Decoded decode(const fs::path& file) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) {
    ADD_FAILURE() << "not an OGG Vorbis file: " << file;
    return d;
  }
  d.frames = static_cast<long>(ov_pcm_total(&vf, -1));
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    // Zero is the end of the stream and a negative value an error. Both end the loop, so a damaged
    // file shows up as a read count that is too short and doesn't hang the test.
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) d.samples.push_back(pcm[0][i]);
    d.read += n;
  }
  // Also closes the file that ov_fopen opened, so no separate close is needed.
  ov_clear(&vf);
  for (float v : d.samples) d.peak = std::max(d.peak, std::fabs(v));
  if (!d.samples.empty()) d.first = d.samples.front(), d.last = d.samples.back();
  return d;
}

// Text that isn't valid JSON, including the empty text of a missing file, makes parse throw, which
// ends the calling test as failed.
json read_json(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// ---- pictures --------------------------------------------------------------

struct ShapeCase {
  const char* shape;
  int w, h, frames;
  // Points that must be opaque and points that must be clear, given from 0 to 1 across one frame
  // so that the same kind of list works for any size.
  std::vector<std::pair<double, double>> inside, outside;  // fractions of a frame
};

class PictureShape : public ::testing::TestWithParam<ShapeCase> {};

// Goes through the whole chain: manifest text, generator, PNG file, loaded pixels. The points are
// tested in each frame, so a shape drawn well in the first frame and shifted in a later one still
// fails.
TEST_P(PictureShape, HasItsSizeAndFramesAndIsOpaqueOnlyInsideTheShape) {
  const ShapeCase& c = GetParam();
  TempDir t;
  t.write("p.json", json{{"pictures", {{"a/pic.png", {{"size", {c.w, c.h}}, {"shape", c.shape},
                                                      {"frames", c.frames}, {"color", "#3080c0"}}}}}}.dump());
  ASSERT_TRUE(t.run().errors.empty());
  Image img = load_png(t.out() / "a/pic.png");
  // Frames lie side by side in one strip: the rounded case, 3 frames of 100 x 60, is a picture of
  // 300 x 60.
  ASSERT_EQ(img.width, c.w * c.frames);
  ASSERT_EQ(img.height, c.h);
  for (int f = 0; f < c.frames; ++f) {
    auto at = [&](std::pair<double, double> p) {
      // Scaling by size - 1 makes 1.0 land on the frame's last pixel; with the full size it would
      // fall into the next frame or row. For the rounded case, (0.01, 0.5) gives x = int(0.99) = 0
      // and y = int(29.5) = 29, so it tests the leftmost column at half height.
      return px(img, f * c.w + static_cast<int>(p.first * (c.w - 1)), static_cast<int>(p.second * (c.h - 1)))[3];
    };
    for (auto p : c.inside) EXPECT_EQ(at(p), 255) << c.shape << " frame " << f << " at " << p.first << "," << p.second;
    for (auto p : c.outside) EXPECT_EQ(at(p), 0) << c.shape << " frame " << f << " at " << p.first << "," << p.second;
  }
  std::set<int> alphas;
  for (size_t i = 3; i < img.rgba.size(); i += 4) alphas.insert(img.rgba[i]);
  EXPECT_TRUE(alphas.size() <= 2 && (alphas.count(0) || alphas.count(255))) << "soft or stray alpha values";
}

// The name carries the index because test names must be unique and "rect" occurs twice, as rect_0
// and rect_7. The last case is a single pixel: size - 1 is 0 there, so (0, 0) is the one point it
// can test.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PictureShape,
    ::testing::Values(
        ShapeCase{"rect", 64, 32, 1, {{0, 0}, {1, 1}, {0.5, 0.5}}, {}},
        ShapeCase{"rounded", 100, 60, 3, {{0.5, 0.5}, {0.5, 0.01}, {0.01, 0.5}}, {{0, 0}, {1, 1}, {0, 1}}},
        ShapeCase{"ellipse", 80, 40, 1, {{0.5, 0.5}, {0.03, 0.5}, {0.5, 0.03}}, {{0.1, 0.1}, {0.9, 0.9}}},
        ShapeCase{"frame", 120, 80, 2, {{0.02, 0.5}, {0.5, 0.98}, {0.98, 0.02}}, {{0.5, 0.5}, {0.3, 0.6}}},
        ShapeCase{"arrow", 160, 90, 1, {{0.05, 0.5}, {0.97, 0.5}, {0.6, 0.15}}, {{0.05, 0.1}, {0.95, 0.1}, {0.3, 0.9}}},
        ShapeCase{"diamond", 100, 100, 1, {{0.5, 0.5}, {0.5, 0.03}}, {{0.1, 0.1}, {0.9, 0.9}}},
        ShapeCase{"hand", 120, 140, 1, {{0.47, 0.08}, {0.5, 0.8}}, {{0.1, 0.1}, {0.9, 0.1}}},
        ShapeCase{"rect", 1, 1, 1, {{0, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.shape) + "_" + std::to_string(info.index); });

// Counts opaque pixels, which catches an ellipse that passes the few point checks but is too fat
// or too thin. Half axes of 100 and 60 give about 18850 of the 24000 pixels, or 0.785; the
// tolerance of 0.01 allows 240 pixels either way.
TEST(Picture, EllipseCoversAQuarterPiOfItsBox) {
  PictureDef p;
  p.width = 200, p.height = 120, p.shape = Shape::Ellipse, p.label = "";
  Image img = render_picture(p);
  long opaque = 0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) opaque += img.rgba[i] == 255;
  EXPECT_NEAR(static_cast<double>(opaque) / (200 * 120), 3.14159265 / 4, 0.01);
}

TEST(Picture, FramesDifferFromEachOther) {
  PictureDef p;
  p.width = 90, p.height = 70, p.frames = 4, p.color = {200, 60, 60, 255}, p.label = "spr_x";
  Image img = render_picture(p);
  // Copies one frame out of the strip row by row, since the rows of a single frame aren't next to
  // each other in memory. The copies can then be compared whole, for all six pairs of the four
  // frames.
  auto frame = [&](int f) {
    std::vector<uint8_t> v;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) v.insert(v.end(), px(img, f * p.width + x, y), px(img, f * p.width + x, y) + 4);
    return v;
  };
  for (int a = 0; a < p.frames; ++a)
    for (int b = a + 1; b < p.frames; ++b) EXPECT_NE(frame(a), frame(b)) << "frames " << a << " and " << b;
}

TEST(Picture, NameIsWrittenInInkOnTheShape) {
  PictureDef p;
  p.width = 300, p.height = 120, p.color = {245, 197, 24, 255};
  // Counts opaque pixels with a brightness below 60. The yellow fill has about 192 and a rim at 55
  // percent of it about 105, so neither counts as ink.
  auto ink = [](const Image& img) {
    long n = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
      n += img.rgba[i + 3] == 255 && 0.299 * img.rgba[i] + 0.587 * img.rgba[i + 1] + 0.114 * img.rgba[i + 2] < 60;
    return n;
  };
  p.label = "";
  // The baseline: the shape alone must give no ink, otherwise the count below could come from the
  // drawing and not from the name.
  EXPECT_EQ(ink(render_picture(p)), 0);
  p.label = "bg_garage";
  long written = ink(render_picture(p));
  EXPECT_GT(written, 300 * 120 / 50) << "the name is missing or too small to read";
  // Longer names shrink to fit instead of running off the picture.
  p.label = "a_rather_long_picture_name_for_a_small_button";
  // A name that runs off the picture would leave ink in the two outermost columns on either side,
  // so those four columns are searched from top to bottom.
  Image img = render_picture(p);
  for (int y = 0; y < p.height; ++y) {
    for (int x : {0, 1, p.width - 2, p.width - 1}) {
      const uint8_t* q = px(img, x, y);
      EXPECT_FALSE(q[3] == 255 && 0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2] < 60) << "ink at the edge " << x;
    }
  }
}

// Pixels of the name's ink: opaque and far from the fill and the rim colours.
std::vector<std::pair<int, int>> ink_pixels(const Image& img, Rgba fill) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* q = px(img, x, y);
      if (q[3] == 0) continue;
      // Distance is the sum of the differences in the three colour channels. A rim of 55 percent
      // of the fill is itself far from the fill: for (245, 197, 24) it is (134, 108, 13), a
      // distance of 211. That is why the rim's colour needs its own test before a pixel counts as
      // ink.
      const int d = std::abs(q[0] - fill.r) + std::abs(q[1] - fill.g) + std::abs(q[2] - fill.b);
      const int dr = std::abs(q[0] - fill.r * 55 / 100) + std::abs(q[1] - fill.g * 55 / 100) + std::abs(q[2] - fill.b * 55 / 100);
      if (d > 90 && dr > 60) out.emplace_back(x, y);
    }
  return out;
}

// The name is a small tag in the bottom-left corner of the shape, never across
// its middle, where the game draws texts and icons.
TEST(Picture, NameIsASmallTagInTheCorner) {
  // Each shape is combined with a large, a square, a flat and a small picture, because the tag's
  // size depends on the shorter side and its place on the shape.
  for (const char* shape : {"rounded", "rect", "ellipse", "frame"}) {
    for (auto [w, h] : {std::pair{700, 500}, std::pair{300, 300}, std::pair{320, 100}, std::pair{96, 96}}) {
      SCOPED_TRACE(std::string(shape) + " " + std::to_string(w) + "x" + std::to_string(h));
      PictureDef p;
      // The smallest picture gets a short name; the others get a longer one that has to fit into
      // the same kind of tag.
      p.width = w, p.height = h, p.color = {245, 197, 24, 255}, p.label = w > 100 ? "spr_some_name" : "wheel";
      p.shape = shape == std::string("rounded") ? Shape::Rounded
                : shape == std::string("rect")  ? Shape::Rect
                : shape == std::string("frame") ? Shape::Frame
                                                : Shape::Ellipse;
      const Image img = render_picture(p);
      const auto ink = ink_pixels(img, p.color);
      ASSERT_FALSE(ink.empty()) << "no name";
      const TagBox t = tag_box(p);
      // A quarter of the shorter side, held between 10 and 28 pixels: 28 for 700 x 500 (a quarter
      // would be 125), 25 for 320 x 100 and 24 for 96 x 96.
      EXPECT_LE(t.h, std::max(10, std::min(28, std::min(w, h) / 4)));
      for (auto [x, y] : ink) {
        // A glyph may reach a little above or below the tag's band.
        EXPECT_TRUE(x >= t.x && x < t.x + t.w && y >= t.y - t.h / 4 && y < t.y + t.h * 5 / 4)
            << "ink outside its tag at " << x << "," << y;
        // Never in the middle third.
        EXPECT_FALSE(x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3) << "ink in the middle at " << x << "," << y;
        // Stops at the first bad pixel. A misplaced tag would otherwise print a message for each
        // of its pixels.
        if (HasFailure()) return;
      }
      // For the heights used here the limit is half the height, for example 250 of 500 and 48 of
      // 96. The other term, h - 40, becomes the smaller one for pictures lower than 80 pixels.
      EXPECT_GT(t.y, std::min(h / 2, h - 40)) << "the tag is not near the bottom";
    }
  }
}

TEST(Picture, ButtonsAndOverlaysCarryNoNameAndATitleIsWrittenLarge) {
  PictureDef p;
  p.width = 320, p.height = 100, p.color = {76, 175, 80, 255}, p.label = "btn_l_size";
  // The label stays set for both kinds, so it is the kind alone that must suppress the tag, both
  // in the drawn picture and in the box that tag_box reports.
  for (PictureKind k : {PictureKind::Button, PictureKind::Overlay}) {
    p.kind = k;
    EXPECT_TRUE(ink_pixels(render_picture(p), p.color).empty());
    EXPECT_EQ(tag_box(p).w, 0);
  }
  // A logo: its title across the middle.
  p.kind = PictureKind::Plain, p.label = "", p.title = "Dino Chapter";
  p.width = 480, p.height = 240;
  const auto ink = ink_pixels(render_picture(p), p.color);
  int middle = 0;
  // Counts ink in the inner 80 percent of the width and the middle half of the height. The title
  // must fill more than 2880 pixels there, which a corner tag could not be mistaken for.
  for (auto [x, y] : ink) middle += x > 48 && x < 432 && y > 60 && y < 180;
  EXPECT_GT(middle, 480 * 240 / 40);
}

TEST(Picture, BackgroundsCoverTheWidestAndTallestViewWithTheirTagInTheReferenceCorner) {
  TempDir t;
  // The entry gives neither a size nor a name, so the checks below cover the size and the tag that
  // a background gets by default.
  t.write("b.json", R"({"pictures": {"background/bg_x.png": {"kind": "background", "color": "#c9b79c"}}})");
  ASSERT_TRUE(t.run().errors.empty());
  const Image img = load_png(t.out() / "background/bg_x.png");
  ASSERT_EQ(img.width, kBackgroundWidth);
  ASSERT_EQ(img.height, kBackgroundHeight);
  const auto ink = ink_pixels(img, {0xc9, 0xb7, 0x9c, 255});
  ASSERT_FALSE(ink.empty());
  // Inside the 1024 x 575 area centred in the picture (always in view), in
  // its bottom-right corner.
  const int left = (kBackgroundWidth - kReferenceWidth) / 2, top = (kBackgroundHeight - kReferenceHeight) / 2;
  // Each ink pixel must lie in the right half and the lowest quarter of the reference area. The
  // tag therefore stays visible in the smallest view, where the outer parts of the background are
  // cut off.
  for (auto [x, y] : ink) {
    EXPECT_GE(x, left + kReferenceWidth / 2);
    EXPECT_LT(x, left + kReferenceWidth);
    EXPECT_GT(y, top + kReferenceHeight * 3 / 4);
    EXPECT_LT(y, top + kReferenceHeight);
    if (HasFailure()) return;
  }
}

TEST(Picture, SlotIsTheOutlineOfItsPiece) {
  for (Shape shape : {Shape::Ellipse, Shape::Rounded, Shape::Rect}) {
    SCOPED_TRACE(static_cast<int>(shape));
    PictureDef piece;
    piece.width = 180, piece.height = 120, piece.shape = shape, piece.color = {243, 234, 210, 255}, piece.label = "";
    // Copied from the piece so that size, shape and label can't drift apart; the kind and the
    // colour are the sole differences between the two pictures.
    PictureDef slot = piece;
    slot.kind = PictureKind::Slot, slot.color = {0x34, 0x46, 0x5a, 0xd8};
    const Image a = render_picture(piece), b = render_picture(slot);
    int rim = 0, see_through = 0;
    for (int y = 0; y < piece.height; ++y)
      for (int x = 0; x < piece.width; ++x) {
        const uint8_t pa = px(a, x, y)[3], sa = px(b, x, y)[3];
        // Compares covered with not covered, not the alpha values themselves: a piece is solid
        // while its slot is mostly translucent, yet both must cover exactly the same pixels.
        EXPECT_EQ(pa > 0, sa > 0) << "the slot's shape differs from its piece at " << x << "," << y;
        rim += sa == 255;
        see_through += sa > 0 && sa < 128;
        if (HasFailure()) return;
      }
    EXPECT_GT(rim, 0);
    EXPECT_GT(see_through, rim) << "a slot is mostly see-through";
    EXPECT_LT(px(b, 90, 60)[3], 128) << "the middle of the slot shows what lies under it";
  }
}

// ---- sounds ------------------------------------------------------------------

struct SoundCase {
  const char* section;
  const char* name;
  // The manifest entry as it would stand in the file; path and seconds below are what must come
  // out of it, the path relative to the output folder.
  json entry;
  const char* path;
  double seconds;
};

class SoundLength : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundLength, DecodesToTheRequestedLength) {
  const SoundCase& c = GetParam();
  TempDir t;
  t.write("s.json", json{{c.section, {{c.name, c.entry}}}}.dump());
  ASSERT_TRUE(t.run().errors.empty());
  Decoded d = decode(t.out() / c.path);
  long want = std::lround(c.seconds * kSampleRate);
  // Header and decoded length are checked separately, because a stream can announce a length that
  // its data doesn't hold. One sample of slack covers rounding from seconds to samples.
  EXPECT_NEAR(d.frames, want, 1);
  EXPECT_NEAR(d.read, want, 1);
  EXPECT_GT(d.peak, 0.05f) << "silent";
  // Vorbis is lossy and may overshoot full scale a little when decoded, so a peak slightly above 1
  // is accepted.
  EXPECT_LE(d.peak, 1.01f);
}

// Two cases test defaults and overrides: an empty entry must give 0.2 seconds under sfx/, and an
// entry with its own path must land there and not in sfx/. Music has its own section and folder.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SoundLength,
    ::testing::Values(
        SoundCase{"sounds", "snd_click", {{"kind", "tone"}, {"length", 0.08}, {"pitch", 1200}}, "sfx/snd_click.ogg", 0.08},
        SoundCase{"sounds", "snd_up", {{"kind", "chirp"}, {"length", 1.2}, {"pitch", 300}, {"pitch_end", 900}},
                  "sfx/snd_up.ogg", 1.2},
        SoundCase{"sounds", "snd_hiss", {{"kind", "noise"}, {"length", 0.5}}, "sfx/snd_hiss.ogg", 0.5},
        SoundCase{"sounds", "snd_default", json::object(), "sfx/snd_default.ogg", 0.2},
        SoundCase{"sounds", "snd_elsewhere", {{"path", "game_wash/foam.ogg"}, {"length", 0.3}}, "game_wash/foam.ogg", 0.3},
        SoundCase{"music", "dino_menu", {{"length", 3}}, "music/dino_menu.ogg", 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sound, MusicLoopsWithoutAClick) {
  SoundDef s;
  // Works on the synthesized samples directly. Lossy encoding would change the values at the two
  // ends, which are what this test measures.
  s.kind = SoundKind::Music, s.seconds = 4, s.pitch = 262, s.seed = 7;
  std::vector<float> v = synthesize(s);
  ASSERT_FALSE(v.empty());
  // The last sample flows into the first when the track wraps around.
  EXPECT_LT(std::fabs(v.back()), 0.01f);
  EXPECT_LT(std::fabs(v.front()), 0.01f);
  // Needed besides the two checks above: ends of 0.009 and -0.009 pass both of them but are 0.018
  // apart.
  EXPECT_LT(std::fabs(v.back() - v.front()), 0.01f);
}

TEST(Voice, LinesHaveSpokenLengthsAndDifferByName) {
  TempDir t;
  std::vector<std::string> names = {"hello", "gc_na", "gc_bye_bye", "gc_wash_soapspray", "x", "gc_platform_down"};
  t.write("v.json", json{{"voices", names}}.dump());
  ASSERT_TRUE(t.run().errors.empty());
  // A set drops equal entries, so two lines with identical samples make it smaller than the list
  // of names.
  std::set<std::vector<float>> distinct;
  for (const auto& n : names) {
    Decoded d = decode(t.out() / "sound/en" / (n + ".ogg"));
    EXPECT_GE(d.read, 0.8 * kSampleRate - 1) << n;
    EXPECT_LE(d.read, 3.0 * kSampleRate + 1) << n;
    EXPECT_GT(d.peak, 0.05f) << n;
    distinct.insert(d.samples);
  }
  EXPECT_EQ(distinct.size(), names.size()) << "two lines sound the same";
  EXPECT_FALSE(fs::exists(t.path() / "packs")) << "voice packs are only built on request";
}

TEST(Voice, PacksHoldEveryLineForEveryLanguage) {
  TempDir t;
  t.write("v.json", R"({"voices": ["hello", "gc_na"], "voice_languages": ["ru", "de", "zh"]})");
  // English goes to the output folder along with the other assets, while the other languages go to
  // the separate pack folder given here.
  RunReport r = t.run(t.path() / "packs");
  ASSERT_TRUE(r.errors.empty());
  Decoded en = decode(t.out() / "sound/en/hello.ogg");
  for (const char* code : {"ru", "de", "zh"}) {
    for (const char* line : {"hello", "gc_na"}) {
      fs::path f = t.path() / "packs" / code / (std::string(line) + ".ogg");
      ASSERT_TRUE(fs::exists(f)) << f;
      EXPECT_GT(decode(f).read, 0);
    }
    EXPECT_NE(decode(t.path() / "packs" / code / "hello.ogg").samples, en.samples) << code << " sounds like English";
  }
  EXPECT_FALSE(fs::exists(t.out() / "ru")) << "packs must not land in the game's folder";
}

// Root mean square of the samples; silence is far below 0.01.
double rms(const std::vector<float>& v) {
  // Sums in double so that a long line's many small squares don't get lost. An empty vector gives
  // 0, which avoids dividing by zero and makes an undecodable file count as silent.
  double sum = 0;
  for (float x : v) sum += double(x) * x;
  return v.empty() ? 0 : std::sqrt(sum / v.size());
}

// Share of 20 ms windows that are quiet: spoken words leave gaps, a held tone does not.
double quiet_share(const std::vector<float>& v) {
  // One fiftieth of a second in samples. Only whole windows are counted and a shorter rest at the
  // end is ignored; a sound shorter than one window gives a share of 0.
  const size_t win = kSampleRate / 50;
  size_t quiet = 0, all = 0;
  for (size_t at = 0; at + win <= v.size(); at += win, ++all)
    if (rms({v.begin() + at, v.begin() + at + win}) < 0.02) ++quiet;
  return all ? double(quiet) / all : 0;
}

TEST(Voice, LinesAreSpokenInTheirPacksLanguageWithItsNameFirst) {
  TempDir t;
  t.write("v.json", R"({"voices": ["ph_lets_assemble_map_1", "gc_bye_bye"], "voice_languages": ["ru", "th", "zh"]})");
  ASSERT_TRUE(t.run(t.path() / "packs").errors.empty());
  for (const char* line : {"ph_lets_assemble_map_1", "gc_bye_bye"}) {
    Decoded en = decode(t.out() / "sound/en" / (std::string(line) + ".ogg"));
    EXPECT_GE(en.read, 0.8 * kSampleRate) << line;
    EXPECT_LE(en.read, 4.0 * kSampleRate) << line;
    EXPECT_GT(rms(en.samples), 0.03) << line << " is silent";
    double en_quiet = quiet_share(en.samples);
    // The two limits bracket speech: a steady tone has almost no quiet windows and fails the
    // first, a line that is nearly empty fails the second.
    EXPECT_GT(en_quiet, 0.02) << line << " has no gaps between words";
    EXPECT_LT(en_quiet, 0.7) << line << " is mostly silence";
    for (const char* code : {"ru", "th", "zh"}) {
      Decoded d = decode(t.path() / "packs" / code / (std::string(line) + ".ogg"));
      EXPECT_GT(rms(d.samples), 0.03) << code << " " << line;
      // The pack's line says the language's name before the line's own name.
      EXPECT_GT(d.read, en.read + 0.3 * kSampleRate) << code << " " << line;
      EXPECT_LE(d.read, 7.0 * kSampleRate) << code << " " << line;
      EXPECT_NE(d.samples, en.samples) << code << " " << line;
    }
  }
}

// The two folders have different paths and are filled one after the other, so a path, a clock
// value or a fresh random number in the output would make the bytes differ. This includes the
// serial number that an Ogg stream carries, which must be repeatable too.
TEST(Voice, SameManifestGivesTheSameBytesInAnyFolder) {
  TempDir a, b;
  for (const TempDir* t : {&a, &b}) {
    t->write("v.json", R"({"voices": ["hello"], "voice_languages": ["de"], "music": {"dino_menu": {"length": 1}}})");
    ASSERT_TRUE(t->run(t->path() / "packs").errors.empty());
  }
  auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const char* f : {"out/sound/en/hello.ogg", "packs/de/hello.ogg", "out/music/dino_menu.ogg"}) {
    std::string one = bytes(a.path() / f);
    // A missing file reads as an empty string, and two missing files would compare equal, so
    // emptiness is ruled out before the comparison.
    EXPECT_FALSE(one.empty()) << f;
    EXPECT_EQ(one, bytes(b.path() / f)) << f << " differs between two runs";
  }
}

TEST(Voice, NameIsSaidAsWords) {
  struct Case {
    const char* name;
    const char* said;
  };
  // The cases fix the rules: the ph_ and gc_ prefixes are dropped, underscores and dashes become
  // spaces, a number at the end is set off by a comma, a digit stuck to a word is split from it,
  // and a file extension is removed. The prefix snd is kept as a word.
  for (const Case& c : {Case{"ph_lets_assemble_map_1", "lets assemble map, 1"},
                        Case{"ph_lets_assemble2_1", "lets assemble 2, 1"}, Case{"gc_inspiration_10", "inspiration, 10"},
                        Case{"hello", "hello"}, Case{"gc_bye_bye", "bye bye"}, Case{"x", "x"},
                        Case{"snd-go.ogg", "snd go"}})
    EXPECT_EQ(spoken_name(c.name), c.said) << c.name;
}

// ---- skeletons -------------------------------------------------------------

// Value of a timeline at a frame, as the format defines it (linear, held at the ends).
double sample(const json& keys, double frame, const char* field) {
  // The keys must not be empty, must be in frame order and must each hold the field. Before the
  // first key its value is held; between keys at frame 0 with value 0 and frame 10 with value 100,
  // frame 5 gives t = 0.5 and so 50.
  if (frame <= keys.front()["frame"].get<double>()) return keys.front()[field].get<double>();
  for (size_t i = 1; i < keys.size(); ++i) {
    double f0 = keys[i - 1]["frame"], f1 = keys[i]["frame"];
    if (frame <= f1) {
      double t = f1 > f0 ? (frame - f0) / (f1 - f0) : 1;
      return keys[i - 1][field].get<double>() + t * (keys[i][field].get<double>() - keys[i - 1][field].get<double>());
    }
  }
  // Past the last key its value is held, so asking for a frame at or after the end of a timeline
  // is allowed.
  return keys.back()[field].get<double>();
}

bool timeline_moves(const json& keys) {
  // Compares each later key with the first. A motion that goes out and comes back still counts,
  // while a timeline with a single key or with equal keys does not.
  for (const char* field : {"x", "y", "angle"})
    for (size_t i = 1; i < keys.size(); ++i)
      if (keys[i].contains(field) && keys[i][field] != keys[0][field]) return true;
  return false;
}

// Checks a skeleton file against the format, and that every picture it names is there.
void expect_valid_skeleton(const fs::path& file, const std::vector<std::string>& animations) {
  // The helper's own lines are the same for each caller, so the trace adds the file's name to its
  // failures. A fatal check in here ends this helper, not the test that called it.
  SCOPED_TRACE(file.string());
  json s = read_json(file);
  EXPECT_EQ(s["format"], "dino-skeleton");
  EXPECT_EQ(s["version"], 1);
  ASSERT_TRUE(s["width"].is_number() && s["height"].is_number());
  ASSERT_TRUE(s["origin"].is_array() && s["origin"].size() == 2);
  std::set<std::string> bones;
  for (const auto& b : s["bones"]) {
    std::string name = b["name"];
    // Together the two branches demand that the first bone is the one root and that each other
    // bone follows its parent, so a single pass in file order can place them all. The name is
    // added to the set after this check, so a bone can't be its own parent.
    if (b["parent"].is_null()) EXPECT_TRUE(bones.empty()) << "a second root: " << name;
    else EXPECT_TRUE(bones.count(b["parent"].get<std::string>())) << name << " comes before its parent";
    for (const char* k : {"x", "y", "rotation", "scale_x", "scale_y"}) EXPECT_TRUE(b[k].is_number()) << name << k;
    EXPECT_TRUE(bones.insert(name).second) << "bone twice: " << name;
  }
  ASSERT_FALSE(s["slots"].empty());
  for (const auto& sl : s["slots"]) {
    EXPECT_TRUE(bones.count(sl["bone"].get<std::string>())) << sl["name"];
    EXPECT_EQ(sl["color"].get<std::string>().size(), 8u);
    // Must be fatal: reading a non-string as a string on the next line would throw.
    ASSERT_TRUE(sl["attachment"].is_string());
    EXPECT_TRUE(s["attachments"].contains(sl["attachment"].get<std::string>())) << sl["attachment"];
  }
  for (auto it = s["attachments"].begin(); it != s["attachments"].end(); ++it) {
    // Image names are relative to the folder of the skeleton file, not to the output folder.
    fs::path pic = file.parent_path() / it.value()["image"].get<std::string>();
    ASSERT_TRUE(fs::exists(pic)) << pic;
    Image img = load_png(pic);
    EXPECT_GT(img.width, 0);
    EXPECT_GT(it.value()["width"].get<double>(), 0);
    EXPECT_GT(it.value()["height"].get<double>(), 0);
  }
  // Equal counts plus the lookup of each name below mean that the file holds exactly the requested
  // animations and no extra ones.
  EXPECT_EQ(s["animations"].size(), animations.size());
  EXPECT_FALSE(s["animations"].contains("__setup"));
  for (const auto& name : animations) {
    ASSERT_TRUE(s["animations"].contains(name)) << name;
    const json& a = s["animations"][name];
    EXPECT_GT(a["duration"].get<double>(), 0);
    // One moving timeline on any bone is enough; the other bones may stand still.
    bool moves = false;
    for (auto b = a["bones"].begin(); b != a["bones"].end(); ++b) {
      EXPECT_TRUE(bones.count(b.key())) << name << " animates an unknown bone " << b.key();
      for (auto tl = b.value().begin(); tl != b.value().end(); ++tl) {
        EXPECT_TRUE(tl.key() == "translate" || tl.key() == "rotate" || tl.key() == "scale") << tl.key();
        // Starts below zero so that a first key on frame 0 is in order. Two keys on the same frame
        // are accepted, a step back is not.
        double prev = -1;
        for (const auto& k : tl.value()) {
          EXPECT_GE(k["frame"].get<double>(), prev) << "keys out of order";
          EXPECT_LE(k["frame"].get<double>(), a["duration"].get<double>());
          prev = k["frame"];
        }
        moves = moves || timeline_moves(tl.value());
      }
    }
    EXPECT_TRUE(moves) << name << " does not move";
  }
}

struct SkeletonCase {
  const char* kind;
  std::vector<std::string> animations;
};

class SkeletonTemplate : public ::testing::TestWithParam<SkeletonCase> {};

TEST_P(SkeletonTemplate, FollowsTheFormatAndEveryAnimationMoves) {
  const SkeletonCase& c = GetParam();
  TempDir t;
  json anims = json::object();
  // The short form of an animation, where the number is its duration in frames.
  for (const auto& a : c.animations) anims[a] = 64;
  t.write("k.json", json{{"skeletons", {{"things/sk_" + std::string(c.kind) + ".json",
                                          {{"template", c.kind}, {"animations", anims}}}}}}.dump());
  ASSERT_TRUE(t.run().errors.empty());
  expect_valid_skeleton(t.out() / "things" / ("sk_" + std::string(c.kind) + ".json"), c.animations);
  // Region pictures carry the skeleton's name, so two skeletons in one folder never clash.
  for (const auto& e : fs::directory_iterator(t.out() / "things"))
    EXPECT_EQ(e.path().filename().string().rfind("sk_" + std::string(c.kind), 0), 0u) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Templates, SkeletonTemplate,
                         ::testing::Values(SkeletonCase{"vehicle", {"idle", "action", "drive_off", "go", "honk"}},
                                           SkeletonCase{"dino", {"idle", "walk", "roar", "bob"}},
                                           SkeletonCase{"tool", {"idle", "swing", "hit"}},
                                           SkeletonCase{"scene", {"idle", "part_1"}},
                                           SkeletonCase{"wipe", {"animation"}},
                                           SkeletonCase{"generic", {"logo", "anything"}}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST(Skeleton, VehicleDrivesOffToTheRightWithTurningWheelsOnlyWhenToldTo) {
  SkeletonDef s;
  s.path = "garage/g1_yellow_truck.json", s.kind = Template::Vehicle;
  s.animations = {{"idle", 60, ""}, {"drive_out", 120, ""}, {"action", 150, ""}, {"stand", 40, ""}};
  json doc = build_skeleton(s).doc;
  // Where the whole vehicle has moved to when the animation ends. No translate timeline on the
  // root bone means it stays in place, which counts as 0.
  auto root_x_at_end = [&](const std::string& a) {
    const json& bones = doc["animations"][a]["bones"];
    if (!bones.contains("root") || !bones["root"].contains("translate")) return 0.0;
    return sample(bones["root"]["translate"], doc["animations"][a]["duration"], "x");
  };
  for (const char* a : {"drive_out", "action"}) {
    // Off the 1024-wide view even when it started at its right edge.
    EXPECT_GT(root_x_at_end(a), 1024 + doc["width"].get<double>() / 2 - 1) << a;
    // Frame 100 lies inside both animations, which last 120 and 150 frames. By then each wheel
    // must have turned by more than a quarter turn in the negative direction.
    for (const char* w : {"wheel_front", "wheel_back"})
      EXPECT_LT(sample(doc["animations"][a]["bones"][w]["rotate"], 100, "angle"), -90) << a << " " << w;
  }
  for (const char* a : {"idle", "stand"}) EXPECT_EQ(root_x_at_end(a), 0) << a;
}

TEST(Skeleton, WipeCoversTheWholeScreenFromFrame20To40AndIsGoneAtTheEnd) {
  SkeletonDef s;
  s.path = "UI/win_end/wash_screen.json", s.kind = Template::Wipe;
  s.animations = {{"animation", 75, ""}};
  json doc = build_skeleton(s).doc;
  ASSERT_EQ(doc["width"], 1024);
  ASSERT_EQ(doc["height"], 575);
  const json& cover = doc["attachments"]["cover"];
  std::string bone;
  // The bone that carries the cover is looked up through its slot, so the test doesn't depend on
  // the bone's name.
  for (const auto& sl : doc["slots"])
    if (sl["attachment"] == "cover") bone = sl["bone"];
  const json& scale = doc["animations"]["animation"]["bones"][bone]["scale"];
  // The disc is centred on the origin; the farthest screen corner must be inside it.
  double ox = doc["origin"][0], oy = doc["origin"][1];
  // Distance from the origin to the farthest corner, taking the longer side in each direction.
  // With the origin in the centre it would be hypot(512, 287.5), about 587, and the disc's radius
  // must reach that.
  double reach = std::hypot(std::max(ox, 1024 - ox), std::max(oy, 575 - oy));
  for (double f : {20.0, 25.0, 29.0, 35.0, 40.0}) {
    // The smaller of the scaled width and height is halved, so a disc squeezed in one direction is
    // judged by its shorter radius.
    double r = std::min(cover["width"].get<double>() * sample(scale, f, "x"),
                        cover["height"].get<double>() * sample(scale, f, "y")) / 2;
    EXPECT_GE(r, reach) << "not covered at frame " << f;
  }
  EXPECT_EQ(sample(scale, 0, "x"), 0);
  EXPECT_EQ(sample(scale, 75, "x"), 0);
  EXPECT_LT(sample(scale, 10, "x"), 1);
  EXPECT_LT(sample(scale, 60, "x"), 1);
}

// ---- runs, stamps and errors -----------------------------------------------

std::map<fs::path, fs::file_time_type> snapshot(const fs::path& dir) {
  // Maps each regular file under a folder to its last write time. Two equal maps mean that no file
  // was added, removed or written again, even with the same content.
  std::map<fs::path, fs::file_time_type> m;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) m[e.path()] = e.last_write_time();
  return m;
}

// One manifest with an entry in each section, shared by the two rerun tests. The text "[40, 30]"
// must stay as it is: OnlyTheChangedOrMissingOutputIsRewritten searches for it, and replace would
// throw if it weren't found.
const char* kSmallManifest = R"({
  "pictures": {"UI/a.png": {"size": [40, 30]}, "UI/b_{0..2}.png": [20, 20]},
  "sounds": {"snd_click": {"length": 0.05}},
  "voices": ["hello"],
  "voice_languages": ["ru"],
  "skeletons": {"garage/t.json": {"template": "vehicle", "animations": {"action": 30}}}
})";

TEST(Run, RerunWithAnUnchangedManifestRewritesNothing) {
  TempDir t;
  t.write("m.json", kSmallManifest);
  RunReport first = t.run(t.path() / "packs");
  ASSERT_TRUE(first.errors.empty());
  EXPECT_GT(first.written, 0);
  auto before = snapshot(t.out());
  auto packs_before = snapshot(t.path() / "packs");
  RunReport again = t.run(t.path() / "packs");
  EXPECT_EQ(again.written, 0);
  // Each output written by the first run must be reported as skipped by the second, so none can
  // drop out of the count unnoticed.
  EXPECT_EQ(again.skipped, first.written);
  EXPECT_EQ(snapshot(t.out()), before);
  EXPECT_EQ(snapshot(t.path() / "packs"), packs_before);
}

TEST(Run, OnlyTheChangedOrMissingOutputIsRewritten) {
  TempDir t;
  t.write("m.json", kSmallManifest);
  ASSERT_TRUE(t.run().errors.empty());
  auto before = snapshot(t.out());
  std::string changed = kSmallManifest;
  // 8 is the length of "[40, 30]". The new text is valid too and changes one picture's width from
  // 40 to 44.
  changed.replace(changed.find("[40, 30]"), 8, "[44, 30]");
  t.write("m.json", changed);
  fs::remove(t.out() / "garage/t_wheel_front.png");  // a region picture lost by hand
  RunReport r = t.run();
  ASSERT_TRUE(r.errors.empty());
  // Counts outputs of the manifest, not files: one for the changed picture and one for the
  // skeleton, which is rebuilt as a whole with its region pictures because one of them is gone.
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(load_png(t.out() / "UI/a.png").width, 44);
  EXPECT_TRUE(fs::exists(t.out() / "garage/t_wheel_front.png"));
  auto after = snapshot(t.out());
  for (const auto& [file, time] : before) {
    bool expected_change = file == t.out() / "UI/a.png" || file.string().find("garage/t") != std::string::npos ||
                           file.filename() == kStampFile;
    if (!expected_change) {
      // A file that has vanished gets a default time from the map's index operator, which differs
      // from its old time, so a lost file fails here as well.
      EXPECT_EQ(after[file], time) << file << " was rewritten";
    }
  }
}

struct BadCase {
  const char* label;
  const char* text;
  const char* entry;  // what the message must name
  const char* fault;  // and what it must say
};

class BadManifest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadManifest, NamesTheFileAndTheEntryAndWritesNothing) {
  const BadCase& c = GetParam();
  TempDir t;
  // A correct file stands beside the faulty one. It shows that one bad file stops the whole run,
  // and it holds the first UI/ok.png for the case "twice", where the message must name both files.
  t.write("a_good.json", R"({"pictures": {"UI/ok.png": [10, 10]}})");
  t.write("zz_area.json", c.text);
  try {
    t.run();
    // Reached if the generator accepts the manifest. An exception of another type isn't caught
    // here, so it fails the test instead of passing for a proper manifest error.
    FAIL() << "accepted: " << c.text;
  } catch (const ManifestError& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("zz_area.json"), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.entry), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
  }
  // The good picture must not have been written either, so all manifest files have to be checked
  // before the first output is made.
  EXPECT_FALSE(fs::exists(t.out()));
}

// Where no entry can be named, as with broken JSON, the message says "(file)". The wipe of 30
// frames is refused because the screen has to stay covered through frame 40. "head" counts as
// taken although the entry lists it once, since the tool template brings its own bone of that
// name.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadManifest,
    ::testing::Values(
        BadCase{"not_json", R"({"pictures": {"UI/x.png": [10, 10],}})", "(file)", "not valid JSON"},
        BadCase{"size", R"({"pictures": {"UI/x.png": {"size": [0, 10]}}})", "UI/x.png", "size"},
        BadCase{"size_text", R"({"pictures": {"UI/x.png": {"size": "big"}}})", "UI/x.png", "size"},
        BadCase{"shape", R"({"pictures": {"UI/x.png": {"shape": "star"}}})", "UI/x.png", "unknown shape \"star\""},
        BadCase{"picture_kind", R"({"pictures": {"UI/x.png": {"kind": "poster"}}})", "UI/x.png", "unknown kind"},
        BadCase{"small_background", R"({"pictures": {"bg/x.png": {"kind": "background", "size": [1280, 720]}}})",
                "bg/x.png", "1440 x 800"},
        BadCase{"typo", R"({"pictures": {"UI/x.png": {"colour": "red"}}})", "UI/x.png", "unknown field \"colour\""},
        BadCase{"colour", R"({"pictures": {"UI/x.png": {"color": "#12"}}})", "UI/x.png", "color"},
        BadCase{"ext", R"({"pictures": {"UI/x.jpg": [4, 4]}})", "UI/x.jpg", ".png"},
        BadCase{"escape", R"({"pictures": {"../x.png": [4, 4]}})", "../x.png", "relative"},
        BadCase{"length", R"({"sounds": {"snd_a": {"length": -1}}})", "snd_a", "length"},
        BadCase{"sound_kind", R"({"sounds": {"snd_a": {"kind": "boom"}}})", "snd_a", "unknown kind"},
        BadCase{"template", R"({"skeletons": {"s/a.json": {"template": "robot", "animations": {"a": 5}}}})",
                "s/a.json", "unknown template"},
        BadCase{"no_anims", R"({"skeletons": {"s/a.json": {"template": "dino", "animations": {}}}})", "s/a.json",
                "animations"},
        BadCase{"duration", R"({"skeletons": {"s/a.json": {"template": "dino", "animations": {"walk": 0}}}})",
                "walk", "duration"},
        BadCase{"short_wipe", R"({"skeletons": {"s/w.json": {"template": "wipe", "animations": {"a": 30}}}})",
                "s/w.json", "41 frames"},
        BadCase{"bone_parent",
                R"({"skeletons": {"s/a.json": {"template": "tool", "bones": {"tip": {"parent": "arm"}}, "animations": {"a": 5}}}})",
                "bone \"tip\"", "unknown parent \"arm\""},
        BadCase{"bone_taken",
                R"({"skeletons": {"s/a.json": {"template": "tool", "bones": {"head": {}}, "animations": {"a": 5}}}})",
                "bone \"head\"", "taken"},
        BadCase{"slot_attachment",
                R"({"skeletons": {"s/a.json": {"template": "generic", "slots": {"pic": {"attachment": "promo"}}, "animations": {"a": 5}}}})",
                "slot \"pic\"", "unknown attachment \"promo\""},
        BadCase{"anim_bone",
                R"({"skeletons": {"s/a.json": {"template": "generic", "animations": {"a": {"duration": 5,
                    "bones": {"tip": {"rotate": [{"frame": 0, "angle": 5}]}}}}}}})",
                "bone \"tip\"", "unknown bone"},
        BadCase{"anim_key_frame",
                R"({"skeletons": {"s/a.json": {"template": "generic", "animations": {"a": {"duration": 5,
                    "bones": {"body": {"translate": [{"frame": 9, "x": 1}]}}}}}}})",
                "translate", "frame"},
        BadCase{"voices", R"({"voices": "hello"})", "voices", "list"},
        BadCase{"twice", R"({"pictures": {"UI/ok.png": [12, 12]}})", "UI/ok.png", "a_good.json"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the game's own manifest ---------------------------------------------------

TEST(GameManifest, LoadsAndNamesWhatTheFirstRoomsNeed) {
  // Loading makes the list of jobs without producing any files, so the real manifest can be
  // checked quickly and without an output folder.
  Manifest m = load_manifest(fs::path(TEST_SOURCE_DIR) / "assets");
  std::set<std::string> outs;
  for (const auto& j : m.jobs) outs.insert(j.out);
  for (const char* need : {"UI/logo.png", "UI/logo.json", "builtin/placeholder.png", "builtin/spr_mask_scr.png",
                           "sfx/snd_click.ogg", "sfx/snd_logo.ogg", "music/dino_menu.ogg", "music/dino_dig.ogg",
                           "music/dino_music.ogg", "sound/en/hello.ogg", "sound/en/gc_na.ogg",
                           "sound/en/gc_bye_bye.ogg", "garage/g1_yellow_truck.json", "UI/win_end/wash_screen.json",
                           "background/bg_garage.png", "menu/na/spr_btngame_10.png", "UI/dlg/spr_base_dlg7_7.png"})
    EXPECT_TRUE(outs.count(need)) << need;
  EXPECT_EQ(m.languages.size(), 18u);
  EXPECT_EQ(std::count(m.languages.begin(), m.languages.end(), "en"), 0) << "English ships with the game";
  for (const auto& j : m.jobs)
    if (j.out == "builtin/spr_mask_scr.png") {
      // A product of 1 means one pixel each way. That the job exists at all was checked in the
      // list above, so this loop can't pass by finding nothing.
      EXPECT_EQ(j.picture.width * j.picture.height, 1);
    }
}

// Puzzle slots ("spr_pc_") are the outlines of their pieces ("spr_p_"): same
// size, shape and name; pieces of one pack that share a name are alike; and
// every room background covers the widest and the tallest view.
TEST(GameManifest, SlotsMatchTheirPiecesAndBackgroundsCoverEveryView) {
  Manifest m = load_manifest(fs::path(TEST_SOURCE_DIR) / "assets");
  // The pointers lead into the manifest's job list, so m must outlive this map and its jobs must
  // not change while the map is in use.
  std::map<std::string, const PictureDef*> pictures;
  for (const auto& j : m.jobs)
    if (j.kind == Job::Kind::Picture) pictures[j.out] = &j.picture;
  int slots = 0;
  std::map<std::string, const PictureDef*> by_name;  // folder + label -> first piece
  for (const auto& [out, p] : pictures) {
    const auto at = out.find("/spr_p_");
    if (at != std::string::npos) {
      // The key joins folder and label, so pieces in different packs may share a name. If the key
      // is already there, emplace leaves the first piece in place and returns it, and the newcomer
      // is compared with it.
      auto [it, fresh] = by_name.emplace(out.substr(0, at) + ":" + p->label, p);
      if (!fresh) {
        EXPECT_TRUE(it->second->width == p->width && it->second->height == p->height && it->second->shape == p->shape)
            << out << " shares its name \"" << p->label << "\" with a piece of another size or shape";
      }
    }
    const auto pc = out.find("/spr_pc_");
    if (pc == std::string::npos) continue;
    ++slots;
    std::string piece_out = out;
    // 8 is the length of "/spr_pc_": a slot "x/spr_pc_3.png" leads to the piece "x/spr_p_3.png" in
    // the same folder.
    piece_out.replace(pc, 8, "/spr_p_");
    auto it = pictures.find(piece_out);
    // Fatal, because the next line reads through the iterator.
    ASSERT_NE(it, pictures.end()) << out << " has no piece";
    const PictureDef& piece = *it->second;
    EXPECT_EQ(p->kind, PictureKind::Slot) << out;
    EXPECT_EQ(p->shape, piece.shape) << out;
    EXPECT_EQ(p->width, piece.width) << out;
    EXPECT_EQ(p->height, piece.height) << out;
    EXPECT_EQ(p->label, piece.label) << out;
  }
  // Keeps the checks above from passing emptily if the naming of the slots changes and the search
  // no longer finds them.
  EXPECT_GT(slots, 30);
  for (const auto& [out, p] : pictures)
    if (out.rfind("background/", 0) == 0) {
      EXPECT_GE(p->width, kBackgroundWidth) << out;
      EXPECT_GE(p->height, kBackgroundHeight) << out;
    }
}

}  // namespace
