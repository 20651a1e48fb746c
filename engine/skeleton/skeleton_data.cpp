// Skeleton files: parsing and checking, poses and region corners. No
// drawing here, so the maths can be used (and tested) without a GL context.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/skeleton.h"

namespace eng {

// ---- Affine -------------------------------------------------------------------

Affine Affine::operator*(const Affine& o) const {
  // The right-hand transform acts first: the offset of o is turned and scaled by this matrix
  // before this matrix's own offset is added. Chains such as parent * local or world * bone *
  // attachment therefore read from the outermost space to the innermost, and swapping two operands
  // gives another result.
  Affine r;
  r.a = a * o.a + b * o.c;
  r.b = a * o.b + b * o.d;
  r.c = c * o.a + d * o.c;
  r.d = c * o.b + d * o.d;
  r.tx = a * o.tx + b * o.ty + tx;
  r.ty = c * o.tx + d * o.ty + ty;
  return r;
}

bool Affine::inverse(Affine* out) const {
  double k = det();
  // A scale of 0 on either axis flattens the plane and has no inverse. In that case *out is left
  // as it was, so callers have to test the result before they use it; quad_contains takes false as
  // a miss.
  if (std::abs(k) < 1e-12) return false;
  Affine r;
  r.a = d / k;
  r.b = -b / k;
  r.c = -c / k;
  r.d = a / k;
  // Undoing "linear part, then offset" means taking the offset off first, which as one matrix is
  // minus the inverted linear part times the offset. It needs r.a to r.d filled in already. With a
  // scale of 2 on both axes and tx = 10, r.a is 0.5 and r.tx is -5, so x = 10 goes back to 0.
  r.tx = -(r.a * tx + r.b * ty);
  r.ty = -(r.c * tx + r.d * ty);
  *out = r;
  return true;
}

Affine Affine::translate(double x, double y) {
  Affine r;
  // Only the offset is set here; the linear part stays as a default-constructed Affine has it,
  // which must be the identity for trs to work.
  r.tx = x;
  r.ty = y;
  return r;
}

Affine Affine::rotate(double degrees) {
  // Counter-clockwise on a y-down screen: (1, 0) turned by 90 goes to (0, -1).
  double t = degrees * std::numbers::pi / 180.0;
  double cs = std::cos(t), sn = std::sin(t);
  Affine r;
  r.a = cs;
  r.b = sn;
  // The pair (a, c) is where the x axis lands, so the minus belongs on c, not on b. Bones,
  // attachments and instances all get their turning direction from here through trs.
  r.c = -sn;
  r.d = cs;
  return r;
}

Affine Affine::scale(double sx, double sy) {
  Affine r;
  r.a = sx;
  r.d = sy;
  return r;
}

// Scales first, then turns, then moves, so the scale runs along the object's own axes and the
// offset is not scaled by it. trs(10, 0, 90, 2, 1) takes (1, 0) to (2, 0), then to (0, -2), then
// to (10, -2).
Affine Affine::trs(double x, double y, double degrees, double sx, double sy) {
  return translate(x, y) * rotate(degrees) * scale(sx, sy);
}

// ---- SkeletonData lookups -------------------------------------------------------

namespace {
// Linear search where the first match wins and -1 means no match. The parser also calls it on
// lists that are still being filled, and relies on seeing only the entries read so far.
template <class V>
int index_of(const std::vector<V>& v, const std::string& name) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].name == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int SkeletonData::find_bone(const std::string& name) const { return index_of(bones, name); }
int SkeletonData::find_slot(const std::string& name) const { return index_of(slots, name); }
int SkeletonData::find_attachment(const std::string& name) const { return index_of(attachments, name); }
int SkeletonData::find_animation(const std::string& name) const {
  // Tested before the list and given its own value, so callers can tell the setup pose from an
  // unknown name, which is -1. The parser refuses an animation with this name, so none can be
  // shadowed.
  if (name == skel::kSetupPose) return kSetup;
  return index_of(animations, name);
}

double SkeletonData::duration(int anim) const {
  if (anim >= 0 && anim < static_cast<int>(animations.size())) return animations[anim].duration;
  // The setup pose has no entry in the list and counts as one frame long. The value must stay
  // above 0, because advance() subtracts it once per wrap.
  return 1;
}

const std::string& SkeletonData::animation_name(int anim) const {
  // Static because the function returns a reference, which would dangle if it pointed at a local
  // string.
  static const std::string setup = skel::kSetupPose;
  if (anim >= 0 && anim < static_cast<int>(animations.size())) return animations[anim].name;
  return setup;
}

namespace skel {

// ---- parsing --------------------------------------------------------------------

namespace {

using Json = nlohmann::ordered_json;

// Thrown inside the parser; turned into the caller's message.
struct Refused {
  std::string what;
};

// The throw leaves parse_into altogether and ends in parse(), which puts the file name in front of
// the text. Since this never returns, the checks below need no else branch.
[[noreturn]] void refuse(const std::string& what) { throw Refused{what}; }

// The reference points into the JSON document and is valid only as long as that is. A field that
// is present but null passes here; the type check on the result decides about it.
const Json& member(const Json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) refuse(where + ": missing field \"" + key + "\"");
  return *it;
}

double number(const Json& v, const std::string& where) {
  if (!v.is_number()) refuse(where + ": expected a number");
  double d = v.get<double>();
  // One infinite or undefined number would spread through each matrix built from it, and from a
  // bone on to its children.
  if (!std::isfinite(d)) refuse(where + ": expected a finite number");
  return d;
}

// A missing field and an explicit null both give the default; any other value that is not a number
// is refused, with a message such as: bone "arm".x: expected a number.
double number_or(const Json& obj, const char* key, double dflt, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return dflt;
  return number(*it, where + "." + key);
}

// Returns a reference to the string inside the document, not a copy, so it must not outlive the
// parsed JSON.
const std::string& text(const Json& v, const std::string& where) {
  if (!v.is_string()) refuse(where + ": expected a text");
  return v.get_ref<const std::string&>();
}

// Hands its argument back, so that the check can be wrapped around a lookup in one expression;
// array() below works the same way.
const Json& object(const Json& v, const std::string& where) {
  if (!v.is_object()) refuse(where + ": expected an object");
  return v;
}

const Json& array(const Json& v, const std::string& where) {
  if (!v.is_array()) refuse(where + ": expected a list");
  return v;
}

Rgba parse_color(const Json& v, const std::string& where) {
  const std::string& s = text(v, where);
  if (s.size() != 8 && s.size() != 6) refuse(where + ": colour \"" + s + "\" is not rrggbbaa");
  // Alpha starts at 255, so the six-digit form is opaque: "ff8000" gives red 1, green 128/255,
  // blue 0 and alpha 1.
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < s.size() / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char ch = s[i * 2 + k];
      int digit = (ch >= '0' && ch <= '9')   ? ch - '0'
                  : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                  : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                             : -1;
      if (digit < 0) refuse(where + ": colour \"" + s + "\" is not rrggbbaa");
      // The high digit comes first: for "80" the value is 8 after one round and 8 * 16 + 0 = 128
      // after the second.
      byte = byte * 16 + static_cast<unsigned>(digit);
    }
    vals[i] = byte;
  }
  return {vals[0] / 255.0, vals[1] / 255.0, vals[2] / 255.0, vals[3] / 255.0};
}

// Name of an attachment or null; returns the index (-1 for null).
int attachment_ref(const SkeletonData& d, const Json& v, const std::string& where) {
  // Null is a real choice meaning "show nothing": slot_quad skips a slot whose index is negative.
  // Unknown names are refused below, so a non-negative index can later be used on the attachment
  // list without a range check.
  if (v.is_null()) return -1;
  const std::string& name = text(v, where);
  int a = d.find_attachment(name);
  if (a < 0) refuse(where + ": unknown attachment \"" + name + "\"");
  return a;
}

// Common reader for all timeline tracks: the frame is handled here, and the value callback reads
// the rest of one key. An empty list gives an empty track, which pose_at leaves out.
template <class V, class F>
std::vector<SkeletonData::Key<V>> keys(const Json& list, const std::string& where, F&& value) {
  std::vector<SkeletonData::Key<V>> out;
  const Json& arr = array(list, where);
  for (size_t i = 0; i < arr.size(); ++i) {
    std::string w = where + "[" + std::to_string(i) + "]";
    const Json& k = object(arr[i], w);
    SkeletonData::Key<V> key;
    key.frame = number(member(k, "frame", w), w + ".frame");
    key.value = value(k, w);
    out.push_back(key);
  }
  // sample() and step() need ascending frames, whatever order the file has. The sort is stable so
  // that two keys on one frame keep their file order: between other keys, the blend runs up to the
  // first of them and goes on from the second, which makes a sudden jump.
  std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.frame < y.frame; });
  return out;
}

// The sections must be read in this order, since each turns names into indices of lists filled
// before it: slots name bones and attachments, and timelines name bones and slots. A refusal
// leaves d half filled, so the caller has to throw it away.
void parse_into(SkeletonData& d, const Json& root, const PictureLoader& pictures) {
  object(root, "top level");
  const Json& fmt = member(root, "format", "top level");
  if (!fmt.is_string() || fmt.get<std::string>() != "dino-skeleton")
    refuse("format is " + fmt.dump() + ", expected \"dino-skeleton\"");
  const Json& ver = member(root, "version", "top level");
  if (!ver.is_number() || ver.get<double>() != 1) refuse("version " + ver.dump() + " is not supported (expected 1)");

  double w = number(member(root, "width", "top level"), "width");
  double h = number(member(root, "height", "top level"), "height");
  if (w < 0 || h < 0) refuse("width and height must not be negative");
  // Rounded to the nearest whole number, so 63.5 becomes 64. The sign is tested before this, so
  // -0.3 is refused instead of becoming 0.
  d.width = static_cast<int>(std::lround(w));
  d.height = static_cast<int>(std::lround(h));
  if (auto it = root.find("origin"); it != root.end() && !it->is_null()) {
    const Json& o = array(*it, "origin");
    if (o.size() != 2) refuse("origin: expected [x, y]");
    d.origin_x = number(o[0], "origin[0]");
    d.origin_y = number(o[1], "origin[1]");
  }

  // Bones: parents first.
  const Json& bones = array(member(root, "bones", "top level"), "bones");
  for (size_t i = 0; i < bones.size(); ++i) {
    std::string where = "bones[" + std::to_string(i) + "]";
    const Json& b = object(bones[i], where);
    SkeletonData::Bone bone;
    bone.name = text(member(b, "name", where), where + ".name");
    where = "bone \"" + bone.name + "\"";
    if (d.find_bone(bone.name) >= 0) refuse(where + ": defined twice");
    if (auto it = b.find("parent"); it != b.end() && !it->is_null()) {
      const std::string& p = text(*it, where + ".parent");
      // Only bones read earlier are in d at this point, so a parent's index is always below its
      // child's. That rules out cycles and lets pose_at build all matrices in one forward pass. A
      // bone that names itself ends up as an unknown parent.
      bone.parent = d.find_bone(p);
      if (bone.parent < 0) {
        // Both outcomes refuse the file; the scan only picks the more helpful message. Later
        // entries have not been checked yet, hence the is_object test before looking inside them.
        bool later = false;
        for (size_t k = i + 1; k < bones.size(); ++k)
          if (bones[k].is_object() && bones[k].value("name", Json()) == p) later = true;
        if (later) refuse(where + ": parent \"" + p + "\" comes after its child");
        refuse(where + ": unknown parent \"" + p + "\"");
      }
    }
    bone.x = number_or(b, "x", 0, where);
    bone.y = number_or(b, "y", 0, where);
    bone.rotation = number_or(b, "rotation", 0, where);
    // Scales default to 1 and offsets to 0, so a bone with only a name sits exactly on its parent.
    bone.scale_x = number_or(b, "scale_x", 1, where);
    bone.scale_y = number_or(b, "scale_y", 1, where);
    d.bones.push_back(bone);
  }

  // Attachments before slots, so slots can name them.
  if (auto it = root.find("attachments"); it != root.end() && !it->is_null()) {
    const Json& atts = object(*it, "attachments");
    for (auto a = atts.begin(); a != atts.end(); ++a) {
      std::string where = "attachment \"" + a.key() + "\"";
      const Json& aj = object(a.value(), where);
      SkeletonData::Attachment att;
      att.name = a.key();
      att.image = text(member(aj, "image", where), where + ".image");
      int pw = 0, ph = 0;
      // Without a loader any file that has attachments is refused. The loader also reports the
      // picture's size, which serves as the default below.
      if (!pictures || !pictures(att.image, &att.picture, &pw, &ph))
        refuse(where + ": picture \"" + att.image + "\" cannot be read");
      att.x = number_or(aj, "x", 0, where);
      att.y = number_or(aj, "y", 0, where);
      att.rotation = number_or(aj, "rotation", 0, where);
      // The size is what slot_quad stretches the picture to, not a crop. A 64-pixel-wide picture
      // keeps 64 when the field is missing and is drawn at half width when it says 32.
      att.width = number_or(aj, "width", pw, where);
      att.height = number_or(aj, "height", ph, where);
      d.attachments.push_back(att);
    }
  }

  // Stands in for a missing or null list, so the loop below simply runs zero times. It has to
  // outlive the statement because slots is a reference to it.
  static const Json kNoSlots = Json::array();
  auto slots_it = root.find("slots");
  const Json& slots = slots_it == root.end() || slots_it->is_null() ? kNoSlots : array(*slots_it, "slots");
  for (size_t i = 0; i < slots.size(); ++i) {
    std::string where = "slots[" + std::to_string(i) + "]";
    const Json& s = object(slots[i], where);
    SkeletonData::Slot slot;
    slot.name = text(member(s, "name", where), where + ".name");
    where = "slot \"" + slot.name + "\"";
    if (d.find_slot(slot.name) >= 0) refuse(where + ": defined twice");
    const std::string& bone = text(member(s, "bone", where), where + ".bone");
    slot.bone = d.find_bone(bone);
    if (slot.bone < 0) refuse(where + ": unknown bone \"" + bone + "\"");
    if (auto it = s.find("color"); it != s.end() && !it->is_null()) slot.color = parse_color(*it, where + ".color");
    // Null is passed on here, unlike for the colour, because it means an empty slot; only a
    // missing field keeps the default of Slot.
    if (auto it = s.find("attachment"); it != s.end()) slot.attachment = attachment_ref(d, *it, where + ".attachment");
    // The order in the file is also the drawing order: draw_quads walks this list from the front,
    // so later slots cover earlier ones.
    d.slots.push_back(slot);
  }

  if (auto it = root.find("animations"); it != root.end() && !it->is_null()) {
    const Json& anims = object(*it, "animations");
    for (auto a = anims.begin(); a != anims.end(); ++a) {
      std::string where = "animation \"" + a.key() + "\"";
      // find_animation answers this name before it looks at the list, so an animation called that
      // could never be chosen.
      if (a.key() == kSetupPose) refuse(where + ": the name is reserved for the setup pose");
      const Json& aj = object(a.value(), where);
      SkeletonData::Animation anim;
      anim.name = a.key();
      anim.duration = number(member(aj, "duration", where), where + ".duration");
      // Playback wraps by subtracting the duration, which gets nowhere with 0.
      if (anim.duration <= 0) refuse(where + ": duration must be above 0");
      // Ten minutes of frames: no animation of the game comes near, and a
      // longer one (a damaged file) would hold whoever waits for its end.
      constexpr double kMaxDurationFrames = 10 * 60 * 60;
      if (anim.duration > kMaxDurationFrames)
        refuse(where + ": duration " + std::to_string(anim.duration) + " frames is more than the limit of " +
               std::to_string(static_cast<int>(kMaxDurationFrames)));

      if (auto bt = aj.find("bones"); bt != aj.end() && !bt->is_null()) {
        const Json& bj = object(*bt, where + ".bones");
        for (auto b = bj.begin(); b != bj.end(); ++b) {
          std::string bw = where + " bone \"" + b.key() + "\"";
          SkeletonData::BoneTimeline tl;
          tl.bone = d.find_bone(b.key());
          if (tl.bone < 0) refuse(where + ": unknown bone \"" + b.key() + "\"");
          const Json& t = object(b.value(), bw);
          // Makes a key reader for a pair of fields. The inner lambda copies what it needs because
          // it is used after this call has returned. The default is the neutral value of the
          // track, 0 for offsets and 1 for factors, so a scale key with only x = 2 reads as (2,
          // 1).
          auto vec = [](const char* kx, const char* ky, double dflt) {
            return [=](const Json& k, const std::string& w) {
              return Vec2{number_or(k, kx, dflt, w), number_or(k, ky, dflt, w)};
            };
          };
          // A track that is not listed stays empty and leaves the setup value alone. A null track
          // is refused as not being a list, although a null "bones" object is accepted.
          if (auto k = t.find("translate"); k != t.end()) tl.translate = keys<Vec2>(*k, bw + ".translate", vec("x", "y", 0));
          if (auto k = t.find("scale"); k != t.end()) tl.scale = keys<Vec2>(*k, bw + ".scale", vec("x", "y", 1));
          if (auto k = t.find("rotate"); k != t.end())
            tl.rotate = keys<double>(*k, bw + ".rotate",
                                     [](const Json& k2, const std::string& w) { return number_or(k2, "angle", 0, w); });
          anim.bones.push_back(std::move(tl));
        }
      }
      if (auto st = aj.find("slots"); st != aj.end() && !st->is_null()) {
        const Json& sj = object(*st, where + ".slots");
        for (auto s = sj.begin(); s != sj.end(); ++s) {
          std::string sw = where + " slot \"" + s.key() + "\"";
          SkeletonData::SlotTimeline tl;
          tl.slot = d.find_slot(s.key());
          if (tl.slot < 0) refuse(where + ": unknown slot \"" + s.key() + "\"");
          const Json& t = object(s.value(), sw);
          if (auto k = t.find("color"); k != t.end())
            tl.color = keys<Rgba>(*k, sw + ".color", [](const Json& k2, const std::string& w) {
              return parse_color(member(k2, "color", w), w + ".color");
            });
          // The name is required in each key but may be null, which empties the slot from that
          // frame on.
          if (auto k = t.find("attachment"); k != t.end())
            tl.attachment = keys<int>(*k, sw + ".attachment", [&d](const Json& k2, const std::string& w) {
              return attachment_ref(d, member(k2, "name", w), w + ".name");
            });
          anim.slots.push_back(std::move(tl));
        }
      }
      d.animations.push_back(std::move(anim));
    }
  }
}

}  // namespace

// Returns either complete data or null, never a partly read skeleton. The error text is written
// only on failure and only if a place for it was given. Pictures loaded before a failure are not
// released here; that is left to the caller that supplied the loader.
std::shared_ptr<SkeletonData> parse(const std::string& json_text, const std::string& file,
                                    const PictureLoader& pictures, std::string* error) {
  auto d = std::make_shared<SkeletonData>();
  d->file = file;
  try {
    Json root = Json::parse(json_text);
    parse_into(*d, root, pictures);
  } catch (const Refused& r) {
    if (error) *error = file + ": " + r.what;
    return nullptr;
  } catch (const nlohmann::json::parse_error& e) {
    if (error) *error = file + ": not valid JSON (" + e.what() + ")";
    return nullptr;
  } catch (const nlohmann::json::exception& e) {
    // Other errors of the JSON library, such as a wrong type. This handler must come after the one
    // for parse_error, which derives from the same base and would be caught here first.
    if (error) *error = file + ": " + e.what();
    return nullptr;
  }
  return d;
}

// ---- poses ------------------------------------------------------------------------

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }
Vec2 lerp(Vec2 a, Vec2 b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
Rgba lerp(const Rgba& a, const Rgba& b, double t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// The track must not be empty; pose_at checks that. Times before the first key or after the last
// hold that key's value, with no blending from the end back to the start.
template <class V>
V sample(const std::vector<SkeletonData::Key<V>>& keys, double t) {
  if (t <= keys.front().frame) return keys.front().value;
  if (t >= keys.back().frame) return keys.back().value;
  // The early returns above leave t strictly between the first and last frames, so hi is never the
  // first key nor the end. With keys 0 at frame 0 and 90 at frame 10, t = 2.5 gives u = 0.25 and
  // the value 22.5.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](double x, const auto& k) { return x < k.frame; });
  auto lo = hi - 1;
  double span = hi->frame - lo->frame;
  double u = span > 0 ? (t - lo->frame) / span : 1;
  return lerp(lo->value, hi->value, u);
}

// Attachment indices cannot be blended, so the latest key at or before t counts. With keys at
// frames 0 and 5, 4.9 still shows the first and 5 the second. Before the first key its value
// already applies. Needs a non-empty, sorted track.
int step(const std::vector<SkeletonData::Key<int>>& keys, double t) {
  int v = keys.front().value;
  for (const auto& k : keys) {
    if (k.frame > t) break;
    v = k.value;
  }
  return v;
}

}  // namespace

// Starts from copies of the setup values, lays the timelines over them and only then builds
// matrices, so a bone's track acts on its own offset, angle and scale. An index outside the list
// gives the plain setup pose. The frame is not wrapped here; that is up to the caller.
Pose pose_at(const SkeletonData& data, int anim, double frame) {
  size_t nb = data.bones.size();
  std::vector<double> tx(nb), ty(nb), rot(nb), sx(nb), sy(nb);
  for (size_t i = 0; i < nb; ++i) {
    const auto& b = data.bones[i];
    tx[i] = b.x, ty[i] = b.y, rot[i] = b.rotation, sx[i] = b.scale_x, sy[i] = b.scale_y;
  }
  Pose p;
  p.slots.resize(data.slots.size());
  for (size_t i = 0; i < data.slots.size(); ++i) {
    p.slots[i].color = data.slots[i].color;
    p.slots[i].attachment = data.slots[i].attachment;
  }
  if (anim >= 0 && anim < static_cast<int>(data.animations.size())) {
    const auto& a = data.animations[anim];
    for (const auto& tl : a.bones) {
      size_t i = static_cast<size_t>(tl.bone);
      if (!tl.translate.empty()) {
        Vec2 v = sample(tl.translate, frame);
        // Bone tracks are relative to the setup pose: offsets and angles add, scales multiply. A
        // bone with x = 10 and a key of 5 stands at 15; a setup scale of 2 with a key of 0.5 gives
        // 1.
        tx[i] += v.x, ty[i] += v.y;
      }
      // Angles are blended as plain numbers, not along the shorter way round: halfway between keys
      // of 350 and 10 the track gives 180.
      if (!tl.rotate.empty()) rot[i] += sample(tl.rotate, frame);
      if (!tl.scale.empty()) {
        Vec2 v = sample(tl.scale, frame);
        sx[i] *= v.x, sy[i] *= v.y;
      }
    }
    for (const auto& tl : a.slots) {
      auto& s = p.slots[static_cast<size_t>(tl.slot)];
      // Slot tracks replace the setup value instead of being combined with it.
      if (!tl.color.empty()) s.color = sample(tl.color, frame);
      if (!tl.attachment.empty()) s.attachment = step(tl.attachment, frame);
    }
  }
  p.bones.resize(nb);
  for (size_t i = 0; i < nb; ++i) {
    Affine local = Affine::trs(tx[i], ty[i], rot[i], sx[i], sy[i]);
    int parent = data.bones[i].parent;
    // The parent's matrix is already final because parents come first in the list. The results are
    // in the skeleton's own space; the instance's placement is applied later.
    p.bones[i] = parent >= 0 ? p.bones[static_cast<size_t>(parent)] * local : local;
  }
  return p;
}

// Returns false, with *out untouched, for an index out of range or a slot that shows nothing. The
// pose must have been made from the same data, since its indices are used without further checks.
bool slot_quad(const SkeletonData& data, const Pose& pose, int slot, const Affine& world,
               std::array<Vec2, 4>* out) {
  if (slot < 0 || slot >= static_cast<int>(data.slots.size())) return false;
  int a = pose.slots[static_cast<size_t>(slot)].attachment;
  if (a < 0) return false;
  const auto& att = data.attachments[static_cast<size_t>(a)];
  // The last factor turns a unit square centred on 0 into the region: for 64 by 32, corner 0 lies
  // at (-32, -16) before the attachment's own turn and offset. The corners go round the edge in
  // order, and both the texture coordinates in draw_quads and the edges in quad_contains depend on
  // it.
  Affine m = world * pose.bones[static_cast<size_t>(data.slots[static_cast<size_t>(slot)].bone)] *
             Affine::trs(att.x, att.y, att.rotation, att.width, att.height);
  (*out)[0] = m.apply(-0.5, -0.5);
  (*out)[1] = m.apply(0.5, -0.5);
  (*out)[2] = m.apply(0.5, 0.5);
  (*out)[3] = m.apply(-0.5, 0.5);
  return true;
}

}  // namespace skel
}  // namespace eng
