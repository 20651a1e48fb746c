// Placeholder asset generator: turns the manifest under assets/manifest/ into
// the pictures, sounds, voice lines and skeletons the game loads at run time.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A manifest fault. The message always names the manifest file and the entry.
class ManifestError : public std::runtime_error {
 public:
  ManifestError(const std::string& file, const std::string& entry, const std::string& what)
      : std::runtime_error(file + ": " + entry + ": " + what), file_(file), entry_(entry) {}
  const std::string& file() const { return file_; }
  const std::string& entry() const { return entry_; }

 private:
  std::string file_;
  std::string entry_;
};

struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba&) const = default;
};

enum class Shape { Rect, Rounded, Ellipse, Frame, Arrow, Hand, Diamond };

// What a picture is for decides where its name tag goes:
// - Plain: a small tag in the bottom-left corner of the shape;
// - Button, Overlay: no tag (a text or an icon is drawn on top of them);
// - Background: at least the widest and tallest view (1440 x 800 room units),
//   the tag at the bottom-right corner of the 1024 x 575 reference area;
// - Slot: the shape as an outline (a drop target for the piece of the same
//   shape and size), the tag small in its bottom-left corner.
enum class PictureKind { Plain, Button, Overlay, Background, Slot };

inline constexpr int kBackgroundWidth = 1440, kBackgroundHeight = 800;
inline constexpr int kReferenceWidth = 1024, kReferenceHeight = 575;

struct PictureDef {
  std::string path;   // relative to the output folder, e.g. "UI/logo.png"
  int width = 128;
  int height = 128;   // size of one frame
  int frames = 1;     // frames side by side, left to right
  Shape shape = Shape::Rounded;
  PictureKind kind = PictureKind::Plain;
  Rgba color;
  std::string label;  // the name tag; empty for none
  std::string title;  // written large across the middle (a logo); empty for none
};

enum class SoundKind { Tone, Chirp, Noise, Music, Speech };

struct SoundDef {
  std::string path;      // e.g. "sfx/snd_click.ogg"
  SoundKind kind = SoundKind::Tone;
  double seconds = 0.2;
  double pitch = 660.0;  // Hz; start pitch of a chirp
  double pitch_end = 0;  // Hz; end pitch of a chirp
  double volume = 0.6;   // 0..1
  uint32_t seed = 0;     // melody of music
  std::string voice;     // speech: the espeak-ng voice
  std::string text;      // speech: what is said
};

enum class Template { Vehicle, Dino, Tool, Scene, Wipe, Generic };

struct AnimationDef {
  std::string name;
  double duration = 60;  // frames
  std::string motion;    // empty: chosen from the template and the name
  // Timelines the manifest gives by name, in the skeleton file's own form
  // ({"bone": {"translate": [...], ...}}, {"slot": {"color": [...], ...}});
  // they replace the template motion's timeline of the same kind.
  json bones = json::object();
  json slots = json::object();
};

// Named parts the manifest adds to a template's rig.
struct BoneDef {
  std::string name;
  std::string parent = "root";
  double x = 0, y = 0;  // relative to the parent
};
struct AttachmentDef {
  std::string name;
  double x = 0, y = 0, rotation = 0;  // in its bone's space
  int width = 32, height = 32;
  Shape shape = Shape::Rounded;
  Rgba color;
  std::string label;
};
struct SlotDef {
  std::string name;
  std::string bone = "root";
  std::string attachment;  // its setup picture; empty for none
};

struct SkeletonDef {
  std::string path;  // e.g. "garage/g1_yellow_truck.json"
  Template kind = Template::Generic;
  int width = 0, height = 0;  // 0: the template's default
  double offset_x = 0, offset_y = 0;  // the parts moved this far from the root
  Rgba color;
  std::vector<AnimationDef> animations;
  std::vector<BoneDef> bones;              // after the template's, in order
  std::vector<AttachmentDef> attachments;  // pictures beside the template's
  std::vector<SlotDef> slots;              // drawn after (in front of) the template's
  std::string title;  // written large on the template's pictures in place of their names (a logo)
};

// Bone and slot names of a template's rig ("root" first).
std::vector<std::string> template_bones(Template t);
std::vector<std::string> template_slots(Template t);

// One generated output with the manifest text it came from (for the stamp).
struct Job {
  enum class Kind { Picture, Sound, Skeleton };
  Kind kind = Kind::Picture;
  std::string out;      // output path relative to its root
  std::string stamp;    // hash of everything the output depends on
  std::string source;   // "file: entry", for messages
  PictureDef picture;
  SoundDef sound;
  SkeletonDef skeleton;
  bool pack = false;    // written under the voice-pack folder
};

struct Manifest {
  std::vector<Job> jobs;                 // game assets, in manifest order
  std::vector<std::string> voice_lines;  // voice line names
  std::map<std::string, std::string> voice_source;  // line -> "file"
  std::vector<std::string> languages;    // voice-pack language codes
};

// Reads every *.json under dir/manifest (or dir itself when it holds the
// files directly), in name order. Throws ManifestError.
Manifest load_manifest(const fs::path& dir);
// Reads one manifest file's JSON text into m; `file` names it in messages.
void parse_manifest_text(const std::string& text, const std::string& file, Manifest& m);

// Voice-pack jobs: every voice line for every language code of the manifest.
std::vector<Job> voice_pack_jobs(const Manifest& m);

// ---- generators (each writes its file(s), creating folders) ---------------
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // row-major, 4 bytes a pixel
};
// Whether the point (x, y) of a w x h frame lies inside the shape.
bool shape_contains(Shape s, double x, double y, double w, double h);
Image render_picture(const PictureDef& def);
// Where render_picture puts the name tag of frame 0 (x, y, width, height in
// pixels; all 0 when the picture has none).
struct TagBox {
  int x = 0, y = 0, w = 0, h = 0;
};
TagBox tag_box(const PictureDef& def);
void write_png(const Image& img, const fs::path& file);
void write_picture(const PictureDef& def, const fs::path& file);

constexpr int kSampleRate = 44100;
// Every generated OGG stream carries this serial, so a file's bytes depend on
// nothing but what it holds.
constexpr int kOggSerial = 0x44696e6f;
// Tones, chirps, noise and music; speech comes from speak().
std::vector<float> synthesize(const SoundDef& def);
void write_ogg(const std::vector<float>& samples, int rate, const fs::path& file);
// `speech` is the espeak-ng program for speech sounds ("espeak-ng" on PATH when empty).
void write_sound(const SoundDef& def, const fs::path& file, const std::string& speech = {});

// Voice line `name` of language `lang`: the line says its own name, in the
// language's espeak-ng voice; a pack line says the language's name first.
SoundDef voice_def(const std::string& name, const std::string& lang);
// The words a voice line's name is said as: "ph_lets_assemble_map_1" ->
// "lets assemble map, 1".
std::string spoken_name(const std::string& name);
// Runs espeak-ng for a speech sound: mono samples at kSampleRate, at least
// 0.8 s long, peaking at the sound's volume. Throws when espeak-ng fails.
std::vector<float> speak(const SoundDef& def, const std::string& program);

// Skeleton JSON and its region pictures (paths relative to the output root).
struct SkeletonOutput {
  json doc;
  std::vector<PictureDef> regions;
};
SkeletonOutput build_skeleton(const SkeletonDef& def);
void write_skeleton(const SkeletonDef& def, const fs::path& out_root);

// ---- the whole run -------------------------------------------------------
struct Options {
  fs::path manifest;                 // folder holding manifest/*.json
  fs::path out;                      // game asset folder
  std::optional<fs::path> packs_out; // voice packs: DIR/<code>/<name>.ogg
  bool force = false;                // ignore stamps
  int threads = 0;                   // 0: one per core
  std::string speech;                // espeak-ng program; empty: "espeak-ng" on PATH
};
struct RunReport {
  int written = 0;
  int skipped = 0;
  std::vector<std::string> errors;  // generation failures, "output: reason"
};
// Generates everything out of date. Throws ManifestError before writing
// anything when the manifest is malformed.
RunReport run(const Options& opt);

// Name of the stamp file kept in each output root.
inline constexpr const char* kStampFile = ".assetgen-stamps.json";

// Small helpers shared by the generators.
uint32_t hash32(const std::string& s);
std::string hex_digest(const std::string& s);
std::string stem_of(const std::string& path);

}  // namespace assetgen
