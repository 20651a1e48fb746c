// Reading and checking the asset manifest.
#include "assetgen.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Bumped whenever a generator changes its output, so stamps go stale.
constexpr const char* kGeneratorVersion = "assetgen-9";

// Says where in the manifest a check is working, so that an error can name the file and the entry.
// The file name is held by reference and must outlive the Ctx; the entry text is a copy.
struct Ctx {
  const std::string& file;
  std::string entry;
  // Does not return, so the parsers carry on after a failed check without a return of their own
  // and may rely on what was checked.
  [[noreturn]] void fail(const std::string& what) const { throw ManifestError(file, entry, what); }
};

// Turns a misspelt field into an error instead of letting a default silently take its place. The
// allowed list is also what the message prints, so a new field has to be added to the list at the
// call.
void check_keys(const Ctx& c, const json& obj, std::initializer_list<const char*> allowed) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find_if(allowed.begin(), allowed.end(),
                     [&](const char* k) { return it.key() == k; }) == allowed.end()) {
      std::string list;
      for (const char* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
      c.fail("unknown field \"" + it.key() + "\" (known: " + list + ")");
    }
  }
}

// Reads an optional number. A missing key gives def, which is not compared with lo and hi; a key
// that is present must be a number inside the range, both ends included. A null value counts as
// present and fails.
double number(const Ctx& c, const json& obj, const char* key, double def, double lo, double hi) {
  if (!obj.contains(key)) return def;
  const json& v = obj[key];
  if (!v.is_number()) c.fail(std::string("\"") + key + "\" must be a number");
  double d = v.get<double>();
  // Written as a negated "inside" test so that a NaN, which compares false with everything, would
  // be rejected too.
  if (!(d >= lo && d <= hi)) {
    std::ostringstream s;
    s << "\"" << key << "\" is " << d << ", must be between " << lo << " and " << hi;
    c.fail(s.str());
  }
  return d;
}

// Like number(), a missing key gives the default, while a value of another type, null included, is
// an error.
std::string text(const Ctx& c, const json& obj, const char* key, const std::string& def) {
  if (!obj.contains(key)) return def;
  if (!obj[key].is_string()) c.fail(std::string("\"") + key + "\" must be a string");
  return obj[key].get<std::string>();
}

void size_pair(const Ctx& c, const json& v, int& w, int& h) {
  // The array test comes first, since v[0] and v[1] are only meaningful once there are exactly two
  // elements.
  if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
    c.fail("\"size\" must be [width, height] in whole pixels");
  w = v[0].get<int>();
  h = v[1].get<int>();
  if (w < 1 || h < 1 || w > 4096 || h > 4096) c.fail("\"size\" must be between 1 and 4096 on each side");
}

// Expects h from 0 up to but not including 360, and s and v from 0 to 1. c is the spread between
// the strongest and weakest channel, x the middle channel, and m lifts all three to the wanted
// brightness. With h 0, s 0.55 and v 0.92, c is 0.506, x is 0 and m is 0.414, which gives 235,
// 106, 106.
Rgba hsv(double h, double s, double v) {
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60) { r = c; g = x; } else if (h < 120) { r = x; g = c; } else if (h < 180) { g = c; b = x; }
  else if (h < 240) { g = x; b = c; } else if (h < 300) { r = x; b = c; } else { r = c; b = x; }
  auto q = [&](double t) { return static_cast<uint8_t>(std::lround((t + m) * 255)); };
  return {q(r), q(g), q(b), 255};
}

// Without a "color" the hue comes from a hash of seed_name, so an entry keeps its colour from run
// to run while differently named ones tend to differ. The fixed saturation and brightness keep
// these colours alike in strength.
Rgba color_of(const Ctx& c, const json& obj, const std::string& seed_name) {
  if (!obj.contains("color")) return hsv(hash32(seed_name) % 360, 0.55, 0.92);
  if (!obj["color"].is_string()) c.fail("\"color\" must be a string such as \"#ffcc00\" or \"yellow\"");
  std::string s = obj["color"].get<std::string>();
  static const std::map<std::string, std::string> named = {
      {"yellow", "f5c518"}, {"red", "e04040"}, {"green", "4caf50"}, {"blue", "3f7fdf"},
      {"orange", "f08a24"}, {"purple", "8e5cc4"}, {"pink", "f06ea9"}, {"cyan", "35c0d0"},
      {"brown", "8d6340"}, {"grey", "8c8c8c"}, {"gray", "8c8c8c"}, {"white", "ffffff"},
      {"black", "202020"}, {"sand", "e0c890"}, {"sky", "9fd4f5"}};
  // A known name is swapped for its hex digits and then takes the same route as a written colour:
  // "yellow" becomes f5c518 and ends as 245, 197, 24 with alpha 255. Names are matched with their
  // case, and the leading # is optional.
  if (auto it = named.find(s); it != named.end()) s = it->second;
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  if ((s.size() != 6 && s.size() != 8) ||
      s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    c.fail("\"color\" \"" + obj["color"].get<std::string>() + "\" is not #rrggbb, #rrggbbaa or a known name");
  // The length and digit checks above guarantee two hex digits at each offset used, so stoul
  // cannot throw here.
  auto byte = [&](int i) { return static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)); };
  return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : uint8_t(255)};
}

// "circle" is another word for an ellipse; it only comes out round when width and height are
// equal. The message lists the names by hand, so a new shape must be added in both places.
Shape shape_of(const Ctx& c, const std::string& s) {
  static const std::map<std::string, Shape> shapes = {
      {"rect", Shape::Rect},       {"rounded", Shape::Rounded}, {"ellipse", Shape::Ellipse},
      {"circle", Shape::Ellipse},  {"frame", Shape::Frame},     {"arrow", Shape::Arrow},
      {"hand", Shape::Hand},       {"diamond", Shape::Diamond}};
  auto it = shapes.find(s);
  if (it == shapes.end())
    c.fail("unknown shape \"" + s + "\" (known: rect, rounded, ellipse, circle, frame, arrow, hand, diamond)");
  return it->second;
}

PictureKind picture_kind_of(const Ctx& c, const std::string& s) {
  static const std::map<std::string, PictureKind> kinds = {
      {"plain", PictureKind::Plain},           {"button", PictureKind::Button}, {"overlay", PictureKind::Overlay},
      {"background", PictureKind::Background}, {"slot", PictureKind::Slot}};
  auto it = kinds.find(s);
  if (it == kinds.end()) c.fail("unknown kind \"" + s + "\" (known: plain, button, overlay, background, slot)");
  return it->second;
}

// "a_{0..3}.png" -> a_0.png .. a_3.png; "f_{ru,en}.png" -> f_ru.png, f_en.png.
std::vector<std::string> expand(const Ctx& c, const std::string& key) {
  // Handles the first brace group and leaves the rest of the name to the recursive call at the
  // end, so a name with no brace is where the recursion stops.
  auto open = key.find('{');
  if (open == std::string::npos) return {key};
  auto close = key.find('}', open);
  if (close == std::string::npos) c.fail("unclosed \"{\" in the name");
  std::string head = key.substr(0, open), body = key.substr(open + 1, close - open - 1),
              tail = key.substr(close + 1);
  std::vector<std::string> parts;
  // A ".." anywhere inside the braces makes the group a number range; otherwise it is a comma
  // list.
  if (auto dots = body.find(".."); dots != std::string::npos) {
    int a = 0, b = 0;
    try {
      a = std::stoi(body.substr(0, dots));
      b = std::stoi(body.substr(dots + 2));
    } catch (...) {
      c.fail("bad range \"{" + body + "}\" (use {first..last})");
    }
    // Both ends are included, so a difference of 1000 still allows 1001 names. The limit applies
    // to each group separately, and groups multiply.
    if (b < a || b - a > 1000) c.fail("bad range \"{" + body + "}\"");
    // Numbers are written without padding, so {08..10} gives 8, 9 and 10.
    for (int i = a; i <= b; ++i) parts.push_back(std::to_string(i));
  } else {
    std::stringstream ss(body);
    for (std::string p; std::getline(ss, p, ',');) parts.push_back(p);
  }
  std::vector<std::string> out;
  // Pairs each part with each expansion of the tail, the first group varying slowest:
  // "a_{0..1}_{x,y}.png" gives a_0_x, a_0_y, a_1_x and a_1_y, each with .png.
  for (const auto& p : parts)
    for (const auto& rest : expand(c, tail)) out.push_back(head + p + rest);
  return out;
}

// The path is later used as an output below a folder, so it may not start at the root or contain
// ".." anywhere, even inside a file name.
void check_path(const Ctx& c, const std::string& path, const std::string& ext) {
  if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
    c.fail("the path must be relative, with '/' and without \"..\"");
  // The length test rejects a bare extension and also keeps the subtraction after it from wrapping
  // below zero. The extension is compared with its case.
  if (path.size() <= ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0)
    c.fail("the path must end in \"" + ext + "\"");
}

// Covers everything that should cause a rebuild: the generator version, the kind of job, the
// output path and the entry itself. Callers must pass an entry that contains whatever shapes the
// output, or a change to it would go unnoticed.
std::string stamp_of(const std::string& kind, const std::string& out, const json& entry) {
  return hex_digest(std::string(kGeneratorVersion) + "\n" + kind + "\n" + out + "\n" + entry.dump());
}

void parse_pictures(const std::string& file, const json& section, Manifest& m) {
  for (auto it = section.begin(); it != section.end(); ++it) {
    Ctx c{file, "pictures \"" + it.key() + "\""};
    // A copy, because the short form is rewritten into the long one. Both forms then pass the same
    // checks and give the same stamp, so [64, 64] can be changed to {"size": [64, 64]} without a
    // rebuild.
    json e = it.value();
    if (e.is_array()) e = json{{"size", e}};  // short form: "path": [w, h]
    if (!e.is_object()) c.fail("an entry must be an object or [width, height]");
    check_keys(c, e, {"size", "frames", "shape", "color", "label", "kind", "title"});
    // One entry can name many files. Each gets a full job of its own, with errors that quote the
    // expanded path instead of the pattern.
    for (const auto& path : expand(c, it.key())) {
      Ctx pc{file, "pictures \"" + path + "\""};
      check_path(pc, path, ".png");
      Job j;
      j.kind = Job::Kind::Picture;
      PictureDef& p = j.picture;
      p.path = path;
      p.kind = picture_kind_of(pc, text(pc, e, "kind", "plain"));
      // Set before "size" is read, so a background without a size gets the smallest one allowed,
      // and an explicit size still replaces it.
      if (p.kind == PictureKind::Background) p.width = kBackgroundWidth, p.height = kBackgroundHeight;
      if (e.contains("size")) size_pair(pc, e["size"], p.width, p.height);
      if (p.kind == PictureKind::Background && (p.width < kBackgroundWidth || p.height < kBackgroundHeight))
        pc.fail("a background must be at least " + std::to_string(kBackgroundWidth) + " x " +
                std::to_string(kBackgroundHeight) + ", the widest and the tallest view");
      // The range is checked before the cast. A value such as 2.5 passes it and is cut to 2, but
      // the next line then rejects the entry.
      p.frames = static_cast<int>(number(pc, e, "frames", 1, 1, 64));
      if (e.contains("frames") && !e["frames"].is_number_integer()) pc.fail("\"frames\" must be a whole number");
      // Frames are laid out in one row, so the limit is on the total width: 4 frames of 4096 just
      // fit, 5 do not.
      if (static_cast<long>(p.width) * p.frames > 16384) pc.fail("the frames side by side are wider than 16384 pixels");
      p.shape = shape_of(pc, text(pc, e, "shape", "rounded"));
      // Seeded with the expanded path, so the files of one pattern get separate default colours. A
      // "color" in the entry applies to all of them.
      p.color = color_of(pc, e, path);
      p.label = text(pc, e, "label", stem_of(path));
      p.title = text(pc, e, "title", "");
      j.out = path;
      // load_manifest cuts this text at the first ": " to get the entry back, so the separator
      // must stay as it is.
      j.source = pc.file + ": " + pc.entry;
      j.stamp = stamp_of("picture", path, e);
      m.jobs.push_back(std::move(j));
    }
  }
}

// Serves both sections; music chooses the allowed fields, the default folder, the ranges and the
// kind. Names are not run through expand(), so one entry makes exactly one job.
void parse_sounds(const std::string& file, const json& section, Manifest& m, bool music) {
  const char* sect = music ? "music" : "sounds";
  for (auto it = section.begin(); it != section.end(); ++it) {
    Ctx c{file, std::string(sect) + " \"" + it.key() + "\""};
    const json& e = it.value();
    if (!e.is_object()) c.fail("an entry must be an object");
    if (music)
      check_keys(c, e, {"path", "length", "pitch", "volume"});
    else
      check_keys(c, e, {"path", "kind", "length", "pitch", "pitch_end", "volume"});
    // The key serves as the file name in the default path, so a slash here would slip in a folder.
    // An explicit "path" may contain folders.
    if (it.key().empty() || it.key().find('/') != std::string::npos)
      c.fail("a sound name must be a plain name; give the folder with \"path\"");
    Job j;
      j.kind = Job::Kind::Sound;
    SoundDef& s = j.sound;
    // A sound called "click" goes to sfx/click.ogg, and as music to music/click.ogg, unless the
    // entry gives a path.
    s.path = text(c, e, "path", std::string(music ? "music/" : "sfx/") + it.key() + ".ogg");
    check_path(c, s.path, ".ogg");
    if (music) {
      s.kind = SoundKind::Music;
      s.seconds = number(c, e, "length", 4.0, 0.5, 120);
      s.pitch = number(c, e, "pitch", 262, 40, 2000);
    } else {
      std::string k = text(c, e, "kind", "tone");
      if (k == "tone") s.kind = SoundKind::Tone;
      else if (k == "chirp") s.kind = SoundKind::Chirp;
      else if (k == "noise") s.kind = SoundKind::Noise;
      else c.fail("unknown kind \"" + k + "\" (known: tone, chirp, noise)");
      s.seconds = number(c, e, "length", 0.2, 0.01, 60);
      s.pitch = number(c, e, "pitch", 660, 20, 12000);
      // Needs kind and pitch to be settled first. A chirp without "pitch_end" rises one octave,
      // for example from 660 to 1320; the other kinds end on the pitch they started with.
      s.pitch_end = number(c, e, "pitch_end", s.kind == SoundKind::Chirp ? s.pitch * 2 : s.pitch, 20, 12000);
    }
    s.volume = number(c, e, "volume", 0.6, 0, 1);
    // Taken from the name and not from the path, so moving a sound to another folder keeps its
    // seed.
    s.seed = hash32(it.key());
    j.out = s.path;
    j.source = c.file + ": " + c.entry;
    j.stamp = stamp_of(sect, s.path, e);
    m.jobs.push_back(std::move(j));
  }
}

Template template_of(const Ctx& c, const std::string& s) {
  static const std::map<std::string, Template> kinds = {
      {"vehicle", Template::Vehicle}, {"dino", Template::Dino},   {"tool", Template::Tool},
      {"scene", Template::Scene},     {"wipe", Template::Wipe},   {"generic", Template::Generic}};
  auto it = kinds.find(s);
  if (it == kinds.end())
    c.fail("unknown template \"" + s + "\" (known: vehicle, dino, tool, scene, wipe, generic)");
  return it->second;
}

bool known(const std::vector<std::string>& names, const std::string& n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

// Returns the name unchanged once it has passed, so callers can assign it directly. "__setup" is
// reserved, here as for animation names.
std::string plain_name(const Ctx& c, const std::string& n, const char* what) {
  if (n.empty() || n == "__setup" || n.find('/') != std::string::npos || n.find("..") != std::string::npos)
    c.fail(std::string("\"") + n + "\" is not a usable " + what + " name");
  return n;
}

// The named parts of a skeleton entry: extra bones, attachments and slots.
void parse_rig_parts(const Ctx& c, const json& e, SkeletonDef& s, std::vector<std::string>& bones,
                     std::vector<std::string>& slots, std::vector<std::string>& atts) {
  // Null means the section is absent, which is allowed. The pointer leads into e and is valid only
  // as long as e is.
  auto section = [&](const char* key) -> const json* {
    if (!e.contains(key)) return nullptr;
    if (!e[key].is_object()) c.fail(std::string("\"") + key + "\" must be an object keyed by name");
    return &e[key];
  };
  if (const json* b = section("bones")) {
    for (auto it = b->begin(); it != b->end(); ++it) {
      Ctx bc{c.file, c.entry + " bone \"" + it.key() + "\""};
      if (!it.value().is_object()) bc.fail("a bone must be an object");
      check_keys(bc, it.value(), {"parent", "x", "y"});
      BoneDef d;
      d.name = plain_name(bc, it.key(), "bone");
      if (known(bones, d.name)) bc.fail("this bone name is taken");
      d.parent = text(bc, it.value(), "parent", "root");
      // The new name joins the list only after this check, so a bone cannot be its own parent and
      // the parents cannot form a loop. The default "root" has to pass the same test, so the
      // template must supply it.
      if (!known(bones, d.parent)) bc.fail("unknown parent \"" + d.parent + "\" (a parent comes before its children)");
      d.x = number(bc, it.value(), "x", 0, -100000, 100000);
      d.y = number(bc, it.value(), "y", 0, -100000, 100000);
      bones.push_back(d.name);
      s.bones.push_back(d);
    }
  }
  // Shared by the "attachments" section and by slots that bring their own picture, so both obey
  // the same rules and draw on one set of names.
  auto attachment = [&](const Ctx& ac, const std::string& name, const json& v) {
    check_keys(ac, v, {"size", "x", "y", "rotation", "shape", "color", "label"});
    if (!v.contains("size")) ac.fail("\"size\" is missing");
    AttachmentDef a;
    a.name = plain_name(ac, name, "attachment");
    if (known(atts, a.name)) ac.fail("this attachment name is taken");
    size_pair(ac, v["size"], a.width, a.height);
    a.x = number(ac, v, "x", 0, -100000, 100000);
    a.y = number(ac, v, "y", 0, -100000, 100000);
    a.rotation = number(ac, v, "rotation", 0, -3600, 3600);
    a.shape = shape_of(ac, text(ac, v, "shape", "rounded"));
    // The seed includes the skeleton's entry, so attachments of the same name in two skeletons do
    // not share a seed.
    a.color = color_of(ac, v, c.entry + "/" + name);
    a.label = text(ac, v, "label", name);
    atts.push_back(a.name);
    s.attachments.push_back(a);
  };
  if (const json* a = section("attachments")) {
    for (auto it = a->begin(); it != a->end(); ++it) {
      Ctx ac{c.file, c.entry + " attachment \"" + it.key() + "\""};
      if (!it.value().is_object()) ac.fail("an attachment must be an object");
      attachment(ac, it.key(), it.value());
    }
  }
  if (const json* sl = section("slots")) {
    for (auto it = sl->begin(); it != sl->end(); ++it) {
      Ctx sc{c.file, c.entry + " slot \"" + it.key() + "\""};
      const json& v = it.value();
      if (!v.is_object()) sc.fail("a slot must be an object");
      SlotDef d;
      d.name = plain_name(sc, it.key(), "slot");
      if (known(slots, d.name)) sc.fail("this slot name is taken");
      d.bone = text(sc, v, "bone", "root");
      if (!known(bones, d.bone)) sc.fail("unknown bone \"" + d.bone + "\"");
      if (v.contains("size")) {
        // The slot's own picture, an attachment of the slot's name.
        if (v.contains("attachment")) sc.fail("give either \"size\" (its own picture) or \"attachment\"");
        // attachment() does not know the field "bone" and would reject it, so it is removed from a
        // copy. What is left is checked as an ordinary attachment, which also fails if the slot's
        // name is already taken by one.
        json own = v;
        own.erase("bone");
        attachment(sc, d.name, own);
        d.attachment = d.name;
      } else {
        check_keys(sc, v, {"bone", "attachment"});
        // An attachment that is missing or null leaves the slot's attachment at its initial value,
        // with nothing to look up.
        if (v.contains("attachment") && !v["attachment"].is_null()) {
          d.attachment = text(sc, v, "attachment", "");
          if (!known(atts, d.attachment)) sc.fail("unknown attachment \"" + d.attachment + "\"");
        }
      }
      slots.push_back(d.name);
      s.slots.push_back(d);
    }
  }
}

// Checks an animation's named timelines (the skeleton file's own form).
void check_timelines(const Ctx& c, const json& a, const std::vector<std::string>& bones,
                     const std::vector<std::string>& slots, const std::vector<std::string>& atts,
                     AnimationDef& anim) {
  // Checks what all timelines have in common: a non-empty list of objects, each with a "frame" and
  // no unexpected field. The frame must lie between 0 and anim.duration, so the caller has to set
  // the duration first; with 60 frames, a key at 60 passes and one at 61 fails. The value fields
  // are left to the code after each call.
  auto keys = [&](const Ctx& tc, const json& list, std::initializer_list<const char*> fields) {
    if (!list.is_array() || list.empty()) tc.fail("a timeline must be a list of keys");
    for (const json& k : list) {
      if (!k.is_object() || !k.contains("frame")) tc.fail("every key needs its \"frame\"");
      std::vector<const char*> allowed = {"frame"};
      allowed.insert(allowed.end(), fields.begin(), fields.end());
      for (auto f = k.begin(); f != k.end(); ++f)
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* n) { return f.key() == n; }) == allowed.end())
          tc.fail("unknown field \"" + f.key() + "\" in a key");
      number(tc, k, "frame", 0, 0, anim.duration);
    }
  };
  if (a.contains("bones")) {
    if (!a["bones"].is_object()) c.fail("\"bones\" must be an object keyed by bone");
    for (auto it = a["bones"].begin(); it != a["bones"].end(); ++it) {
      Ctx bc{c.file, c.entry + " bone \"" + it.key() + "\""};
      if (!known(bones, it.key())) bc.fail("unknown bone");
      if (!it.value().is_object()) bc.fail("must be an object of timelines");
      check_keys(bc, it.value(), {"translate", "rotate", "scale"});
      for (auto t = it.value().begin(); t != it.value().end(); ++t) {
        Ctx tc{c.file, bc.entry + " " + t.key()};
        if (t.key() == "rotate") {
          keys(tc, t.value(), {"angle"});
          // Called only for its checks; the result is dropped. A key without "angle" passes, since
          // number() accepts a missing field.
          for (const json& k : t.value()) number(tc, k, "angle", 0, -100000, 100000);
        } else {
          // Reached by both translate and scale, as check_keys above has let nothing else through
          // apart from rotate.
          keys(tc, t.value(), {"x", "y"});
          for (const json& k : t.value()) {
            number(tc, k, "x", 0, -100000, 100000);
            number(tc, k, "y", 0, -100000, 100000);
          }
        }
      }
    }
    // Kept as the JSON it was written in, and only after each timeline in it has passed.
    anim.bones = a["bones"];
  }
  if (a.contains("slots")) {
    if (!a["slots"].is_object()) c.fail("\"slots\" must be an object keyed by slot");
    for (auto it = a["slots"].begin(); it != a["slots"].end(); ++it) {
      Ctx sc{c.file, c.entry + " slot \"" + it.key() + "\""};
      if (!known(slots, it.key())) sc.fail("unknown slot");
      if (!it.value().is_object()) sc.fail("must be an object of timelines");
      check_keys(sc, it.value(), {"color", "attachment"});
      if (it.value().contains("color")) {
        Ctx tc{c.file, sc.entry + " color"};
        keys(tc, it.value()["color"], {"color"});
        for (const json& k : it.value()["color"]) {
          // A missing colour, or one that is not a string, becomes empty text and fails the length
          // test below. Unlike color_of(), this form takes neither a # nor a colour name.
          std::string v = k.contains("color") && k["color"].is_string() ? k["color"].get<std::string>() : "";
          if ((v.size() != 6 && v.size() != 8) || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            tc.fail("a colour key needs \"color\" as rrggbb or rrggbbaa");
        }
      }
      if (it.value().contains("attachment")) {
        Ctx tc{c.file, sc.entry + " attachment"};
        keys(tc, it.value()["attachment"], {"name"});
        for (const json& k : it.value()["attachment"]) {
          // A key with no name, or with null, names no attachment and so has nothing to look up.
          if (!k.contains("name") || k["name"].is_null()) continue;
          if (!k["name"].is_string() || !known(atts, k["name"].get<std::string>()))
            tc.fail("unknown attachment " + k["name"].dump());
        }
      }
    }
    anim.slots = a["slots"];
  }
}

void parse_skeletons(const std::string& file, const json& section, Manifest& m) {
  for (auto it = section.begin(); it != section.end(); ++it) {
    Ctx c{file, "skeletons \"" + it.key() + "\""};
    const json& e = it.value();
    if (!e.is_object()) c.fail("an entry must be an object");
    check_keys(c, e, {"template", "size", "offset", "color", "animations", "bones", "slots", "attachments", "title"});
    if (!e.contains("template")) c.fail("\"template\" is missing");
    if (!e.contains("animations") || !e["animations"].is_object() || e["animations"].empty())
      c.fail("\"animations\" must be an object of name: frames with at least one animation");
    // The whole entry is read again for each expanded path, so every job owns its full skeleton
    // and its default colours follow its own path.
    for (const auto& path : expand(c, it.key())) {
      Ctx pc{file, "skeletons \"" + path + "\""};
      check_path(pc, path, ".json");
      Job j;
      j.kind = Job::Kind::Skeleton;
      SkeletonDef& s = j.skeleton;
      s.path = path;
      s.kind = template_of(pc, text(pc, e, "template", ""));
      if (e.contains("size")) size_pair(pc, e["size"], s.width, s.height);
      if (e.contains("offset")) {
        const json& o = e["offset"];
        if (!o.is_array() || o.size() != 2 || !o[0].is_number() || !o[1].is_number() ||
            std::fabs(o[0].get<double>()) > 4096 || std::fabs(o[1].get<double>()) > 4096)
          pc.fail("\"offset\" must be [dx, dy], each within 4096 pixels");
        s.offset_x = o[0].get<double>();
        s.offset_y = o[1].get<double>();
      }
      s.color = color_of(pc, e, path);
      s.title = text(pc, e, "title", "");
      // A template's attachments are taken to have the same names as its slots, so the attachment
      // list starts as a copy of the slot list.
      std::vector<std::string> bones = template_bones(s.kind), slots = template_slots(s.kind), atts = slots;
      // Must come before the animations, whose timelines may use the bones, slots and attachments
      // added here.
      parse_rig_parts(pc, e, s, bones, slots, atts);
      for (auto a = e["animations"].begin(); a != e["animations"].end(); ++a) {
        Ctx ac{file, pc.entry + " animation \"" + a.key() + "\""};
        if (a.key().empty() || a.key() == "__setup") ac.fail("this animation name is reserved");
        AnimationDef anim;
        anim.name = a.key();
        // The short form "walk": 30 gives only a duration, with no motion or timelines of its own.
        // Its range is checked further down, together with that of the long form.
        if (a.value().is_number()) {
          anim.duration = a.value().get<double>();
        } else if (a.value().is_object()) {
          check_keys(ac, a.value(), {"duration", "motion", "bones", "slots"});
          if (!a.value().contains("duration")) ac.fail("\"duration\" is missing");
          anim.duration = number(ac, a.value(), "duration", 60, 1, 100000);
          // Needs anim.duration, set on the line before, as the upper limit for key frames.
          check_timelines(ac, a.value(), bones, slots, atts, anim);
          anim.motion = text(ac, a.value(), "motion", "");
          static const std::set<std::string> motions = {"bob", "drive_out", "drive_in", "swing", "walk",
                                                        "roar", "pan", "wipe"};
          if (!anim.motion.empty() && !motions.count(anim.motion))
            ac.fail("unknown motion \"" + anim.motion +
                    "\" (known: bob, drive_out, drive_in, swing, walk, roar, pan, wipe)");
        } else {
          ac.fail("an animation must be a number of frames or {\"duration\": frames, \"motion\": ...}");
        }
        if (!(anim.duration >= 1 && anim.duration <= 100000)) ac.fail("the duration must be 1 frame or more");
        // The cover ends at frame 40, so 41 is the first duration that leaves a frame after it.
        if (s.kind == Template::Wipe && anim.duration < 41)
          ac.fail("a wipe must last at least 41 frames: it covers the screen from frame 20 to frame 40");
        s.animations.push_back(anim);
      }
      j.out = path;
      j.source = pc.file + ": " + pc.entry;
      j.stamp = stamp_of("skeleton", path, e);
      m.jobs.push_back(std::move(j));
    }
  }
}

// Appends to a list that is shared by all manifest files, so a name repeated in a second file is
// rejected just like one repeated in the same list.
void parse_names(const Ctx& c, const json& v, std::vector<std::string>& into, const char* what) {
  if (!v.is_array()) c.fail(std::string("must be a list of ") + what);
  for (const auto& n : v) {
    if (!n.is_string() || n.get<std::string>().empty()) c.fail(std::string("must be a list of ") + what);
    std::string s = n.get<std::string>();
    // Voice names and language codes become parts of output paths in voice_pack_jobs, so neither
    // may bring in a folder.
    if (s.find('/') != std::string::npos || s.find("..") != std::string::npos)
      c.fail("\"" + s + "\" must be a plain name");
    if (std::find(into.begin(), into.end(), s) != into.end()) c.fail("\"" + s + "\" is listed twice");
    into.push_back(s);
  }
}

}  // namespace

// Adds the contents of one file to m, so several files can build up one manifest. An error throws
// halfway and leaves whatever was added before it, so m should be dropped then.
void parse_manifest_text(const std::string& content, const std::string& file, Manifest& m) {
  json doc;
  try {
    doc = json::parse(content);
  } catch (const json::parse_error& e) {
    // Rethrown as a ManifestError so that broken JSON is reported with its file name, like every
    // other manifest mistake.
    throw ManifestError(file, "(file)", std::string("not valid JSON: ") + e.what());
  }
  Ctx top{file, "(file)"};
  if (!doc.is_object()) top.fail("the file must hold one JSON object");
  check_keys(top, doc, {"pictures", "sounds", "music", "voices", "voice_languages", "skeletons", "comment"});
  // Checked for all four sections before one of them is read, since their parsers walk keys and
  // values and count on an object.
  for (const char* k : {"pictures", "sounds", "music", "skeletons"})
    if (doc.contains(k) && !doc[k].is_object()) Ctx{file, k}.fail("must be an object keyed by name or path");
  if (doc.contains("pictures")) parse_pictures(file, doc["pictures"], m);
  if (doc.contains("sounds")) parse_sounds(file, doc["sounds"], m, false);
  if (doc.contains("music")) parse_sounds(file, doc["music"], m, true);
  if (doc.contains("skeletons")) parse_skeletons(file, doc["skeletons"], m);
  if (doc.contains("voices")) {
    // The list may already hold names from earlier files. Only those from this index on are new,
    // so only they get a job here.
    size_t before = m.voice_lines.size();
    parse_names(Ctx{file, "voices"}, doc["voices"], m.voice_lines, "voice line names");
    for (size_t i = before; i < m.voice_lines.size(); ++i) {
      const std::string& name = m.voice_lines[i];
      // voice_pack_jobs looks names up here with at(), which throws for an unknown one, so each
      // voice line needs this record.
      m.voice_source[name] = file;
      Job j;
      j.kind = Job::Kind::Sound;
      j.sound = voice_def(name, "en");
      j.out = j.sound.path;
      j.source = file + ": voices \"" + name + "\"";
      // The entry is only a name, so the stamp is made from the voice and the spoken text instead.
      // A change to either one makes the line stale.
      j.stamp = stamp_of("voice", j.out, json{j.sound.voice, j.sound.text});
      m.jobs.push_back(std::move(j));
    }
  }
  // Languages make no jobs at this point; voice_pack_jobs combines them with the voice lines once
  // all files are read.
  if (doc.contains("voice_languages"))
    parse_names(Ctx{file, "voice_languages"}, doc["voice_languages"], m.languages, "language codes");
}

Manifest load_manifest(const fs::path& dir) {
  // Accepts either the assets folder or the folder with the manifest files itself. Subfolders are
  // not searched.
  fs::path folder = fs::is_directory(dir / "manifest") ? dir / "manifest" : dir;
  if (!fs::is_directory(folder))
    throw ManifestError(dir.string(), "(folder)", "no manifest folder here");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified. Sorting fixes the order of the jobs and, when two files claim
  // one output, which of them is reported.
  std::sort(files.begin(), files.end());
  if (files.empty()) throw ManifestError(folder.string(), "(folder)", "no *.json manifest files");
  Manifest m;
  std::map<std::string, std::string> owner;  // output -> source
  for (const auto& f : files) {
    // A file that cannot be opened yields empty text, which the JSON parser rejects, so it is not
    // silently skipped.
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    size_t first = m.jobs.size();
    parse_manifest_text(ss.str(), f.string(), m);
    for (size_t i = first; i < m.jobs.size(); ++i) {
      const Job& j = m.jobs[i];
      // emplace keeps the first owner when the output is already known, so the message can name
      // both. Two jobs writing one path would overwrite each other. The check runs per file but
      // against all earlier ones, and also finds repeats within a file.
      auto [it, fresh] = owner.emplace(j.out, j.source);
      if (!fresh) {
        // Drops the file name from the source, since ManifestError receives it separately: a.json:
        // pictures "x.png" becomes pictures "x.png".
        auto colon = j.source.find(": ");
        throw ManifestError(f.string(), j.source.substr(colon + 2),
                            "writes \"" + j.out + "\", which " + it->second + " writes already");
      }
    }
  }
  return m;
}

// Makes one job for each pair of language and voice line, so 2 languages and 30 lines give 60
// jobs. Call it only after all files are loaded, because the two lists may come from different
// files.
std::vector<Job> voice_pack_jobs(const Manifest& m) {
  std::vector<Job> jobs;
  for (const auto& lang : m.languages) {
    for (const auto& name : m.voice_lines) {
      Job j;
      j.kind = Job::Kind::Sound;
      j.sound = voice_def(name, lang);
      // Replaces the path that voice_def chose with one folder per language. The output and the
      // stamp are taken from it afterwards, so this has to come first.
      j.sound.path = lang + "/" + name + ".ogg";
      j.out = j.sound.path;
      j.pack = true;
      j.source = m.voice_source.at(name) + ": voices \"" + name + "\" (" + lang + ")";
      j.stamp = stamp_of("voice", j.out, json{j.sound.voice, j.sound.text});
      jobs.push_back(std::move(j));
    }
  }
  return jobs;
}

uint32_t hash32(const std::string& s) {  // FNV-1a
  uint32_t h = 2166136261u;
  // Read as unsigned char so that bytes above 127 give the same hash whether or not plain char is
  // signed. The multiplication wraps at 32 bits by design.
  for (unsigned char ch : s) {
    h ^= ch;
    h *= 16777619u;
  }
  return h;
}

std::string hex_digest(const std::string& s) {
  // Two independent 64-bit FNV-1a passes; plenty for change detection.
  uint64_t a = 1469598103934665603ull, b = 0x9e3779b97f4a7c15ull;
  for (unsigned char ch : s) {
    a = (a ^ ch) * 1099511628211ull;
    b = (b ^ ch) * 0x100000001b3ull + 0x7f4a7c15;
  }
  // Two values of 16 hex digits and the closing zero need 33 characters. The zero padding keeps
  // each digest at the same length.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return buf;
}

// Drops the folders and the last extension only: "ui/play.png" gives "play", and "a.b.png" gives
// "a.b".
std::string stem_of(const std::string& path) { return fs::path(path).stem().string(); }

}  // namespace assetgen
