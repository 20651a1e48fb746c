// Placeholder skeletons (see docs/skeleton-format.md): a few bones per
// template, one region picture per part, and motion for every animation.
#include "assetgen.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kViewWidth = 1024, kViewHeight = 575;

double r3(double v) { return std::round(v * 1000.0) / 1000.0; }

Rgba shade(Rgba c, double t) {  // t < 0 darker, t > 0 lighter
  auto m = [t](uint8_t v) {
    double target = t < 0 ? 0 : 255;
    return static_cast<uint8_t>(std::lround(v + (target - v) * std::fabs(t)));
  };
  return {m(c.r), m(c.g), m(c.b), 255};
}

struct Part {
  std::string name;  // bone, slot, attachment and picture name
  std::string parent;
  double x = 0, y = 0;             // bone setup, relative to the parent
  double ax = 0, ay = 0, aw = 0, ah = 0;  // attachment in the bone's space
  Shape shape = Shape::Rounded;
  Rgba color;
};

enum class Role { Root, Body, Wheel, Handle, Head, Leg, Tail, Panel, Cover };

struct Rig {
  double w = 0, h = 0, ox = 0, oy = 0;
  std::vector<Part> parts;  // in draw order; bones in parent order too
  std::vector<std::pair<std::string, Role>> roles;
  std::vector<std::string> bones_with(Role r) const {
    std::vector<std::string> out;
    for (const auto& [n, role] : roles)
      if (role == r) out.push_back(n);
    return out;
  }
};

Rig make_rig(const SkeletonDef& s) {
  Rig g;
  Rgba c = s.color;
  auto size = [&](double dw, double dh) {
    g.w = s.width > 0 ? s.width : dw;
    g.h = s.height > 0 ? s.height : dh;
  };
  switch (s.kind) {
    case Template::Vehicle: {
      // The vehicle fills its box and the root is the box's centre, so a
      // vehicle drawn at a point stands where a picture of the same size
      // centred there would.
      size(400, 240);
      double W = g.w, H = g.h, r = H * 0.2;
      g.ox = W / 2, g.oy = H / 2;
      g.parts = {
          {"body", "root", 0, H * 0.05, 0, 0, W * 0.9, H * 0.5, Shape::Rounded, c},
          {"cab", "body", W * 0.2, -H * 0.3, 0, 0, W * 0.3, H * 0.5, Shape::Rounded, shade(c, 0.35)},
          {"wheel_back", "root", -W * 0.28, H * 0.5 - r, 0, 0, 2 * r, 2 * r, Shape::Ellipse, Rgba{60, 60, 66, 255}},
          {"wheel_front", "root", W * 0.28, H * 0.5 - r, 0, 0, 2 * r, 2 * r, Shape::Ellipse, Rgba{60, 60, 66, 255}},
      };
      g.roles = {{"root", Role::Root}, {"body", Role::Body}, {"wheel_back", Role::Wheel}, {"wheel_front", Role::Wheel}};
      break;
    }
    case Template::Dino: {
      size(360, 260);
      double W = g.w, H = g.h;
      g.ox = W / 2, g.oy = H * 0.95;
      g.parts = {
          {"leg_back", "root", -W * 0.12, -H * 0.3, 0, H * 0.14, W * 0.08, H * 0.28, Shape::Rounded, shade(c, -0.3)},
          {"body", "root", 0, -H * 0.5, 0, 0, W * 0.5, H * 0.36, Shape::Ellipse, c},
          {"tail", "body", -W * 0.22, 0, -W * 0.12, 0, W * 0.3, H * 0.1, Shape::Rounded, shade(c, -0.15)},
          {"head", "body", W * 0.28, -H * 0.18, 0, 0, W * 0.24, H * 0.22, Shape::Rounded, shade(c, 0.2)},
          {"leg_front", "root", W * 0.12, -H * 0.3, 0, H * 0.14, W * 0.08, H * 0.28, Shape::Rounded, shade(c, -0.15)},
      };
      g.roles = {{"root", Role::Root}, {"body", Role::Body}, {"tail", Role::Tail},
                 {"head", Role::Head}, {"leg_back", Role::Leg}, {"leg_front", Role::Leg}};
      break;
    }
    case Template::Tool: {
      size(200, 300);
      double W = g.w, H = g.h;
      g.ox = W / 2, g.oy = H * 0.9;
      g.parts = {
          {"handle", "root", 0, 0, 0, -H * 0.35, W * 0.14, H * 0.7, Shape::Rect, Rgba{141, 99, 64, 255}},
          {"head", "handle", 0, -H * 0.7, 0, 0, W * 0.8, H * 0.2, Shape::Rounded, c},
      };
      g.roles = {{"root", Role::Root}, {"handle", Role::Handle}, {"head", Role::Head}};
      break;
    }
    case Template::Scene: {
      size(kViewWidth, kViewHeight);
      double W = g.w, H = g.h;
      g.ox = W / 2, g.oy = H / 2;
      g.parts = {
          {"backdrop", "root", 0, 0, 0, 0, W, H, Shape::Rect, shade(c, 0.6)},
          {"panel_0", "root", -W * 0.3, 0, 0, 0, W * 0.28, H * 0.45, Shape::Rounded, c},
          {"panel_1", "root", 0, H * 0.1, 0, 0, W * 0.28, H * 0.45, Shape::Rounded, shade(c, -0.25)},
          {"panel_2", "root", W * 0.3, -H * 0.05, 0, 0, W * 0.28, H * 0.45, Shape::Rounded, shade(c, 0.3)},
      };
      g.roles = {{"root", Role::Root}, {"panel_0", Role::Panel}, {"panel_1", Role::Panel}, {"panel_2", Role::Panel}};
      break;
    }
    case Template::Wipe: {
      size(kViewWidth, kViewHeight);
      g.ox = g.w / 2, g.oy = g.h / 2;
      // At scale 1 the disc reaches past the corners of the whole box.
      double d = std::ceil(std::hypot(g.w, g.h)) + 8;
      g.parts = {{"cover", "root", 0, 0, 0, 0, d, d, Shape::Ellipse, c}};
      g.roles = {{"root", Role::Root}, {"cover", Role::Cover}};
      break;
    }
    case Template::Generic: {
      size(256, 256);
      g.ox = g.w / 2, g.oy = g.h / 2;
      g.parts = {{"body", "root", 0, 0, 0, 0, g.w * 0.9, g.h * 0.9, Shape::Rounded, c}};
      g.roles = {{"root", Role::Root}, {"body", Role::Body}};
      break;
    }
  }
  return g;
}

bool has(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

std::string motion_for(Template t, const AnimationDef& a) {
  if (!a.motion.empty()) return a.motion;
  const std::string& n = a.name;
  switch (t) {
    case Template::Vehicle:
      if (has(n, "drive") || has(n, "go") || has(n, "out") || n == "action") return "drive_out";
      if (has(n, "arrive") || has(n, "come")) return "drive_in";
      return "bob";
    case Template::Dino:
      if (has(n, "walk")) return "walk";
      if (has(n, "roar")) return "roar";
      return "bob";
    case Template::Tool:
      return has(n, "swing") || has(n, "hit") ? "swing" : "bob";
    case Template::Scene:
      return "pan";
    case Template::Wipe:
      return "wipe";
    case Template::Generic:
      return "bob";
  }
  return "bob";
}

json key_xy(double f, double x, double y) { return {{"frame", r3(f)}, {"x", r3(x)}, {"y", r3(y)}}; }
json key_angle(double f, double a) { return {{"frame", r3(f)}, {"angle", r3(a)}}; }

json animation(const Rig& g, const std::string& motion, double d) {
  json bones = json::object();
  auto first = [&](Role r, Role fallback) {
    auto v = g.bones_with(r);
    if (v.empty()) v = g.bones_with(fallback);
    if (v.empty()) v = {"root"};
    return v.front();
  };
  auto bob = [&](const std::string& bone, double amp) {
    bones[bone]["translate"] = {key_xy(0, 0, 0), key_xy(d / 2, 0, -amp), key_xy(d, 0, 0)};
  };
  const double travel = kViewWidth + g.w;
  if (motion == "drive_out" || motion == "drive_in") {
    // Leaves to the right (or arrives from the left), wheels rolling.
    double from = motion == "drive_out" ? 0 : -travel, to = motion == "drive_out" ? travel : 0;
    bones["root"]["translate"] = {key_xy(0, from, 0), key_xy(d, to, 0)};
    for (const auto& wheel : g.bones_with(Role::Wheel)) {
      double r = 0;
      for (const auto& p : g.parts)
        if (p.name == wheel) r = p.aw / 2;
      double turns = r > 0 ? travel / (2 * kPi * r) : 4;
      bones[wheel]["rotate"] = {key_angle(0, 0), key_angle(d, -360 * turns)};  // clockwise
    }
    auto body = g.bones_with(Role::Body);
    if (!body.empty()) bob(body.front(), 3);
  } else if (motion == "walk") {
    auto legs = g.bones_with(Role::Leg);
    for (size_t i = 0; i < legs.size(); ++i) {
      double s = i % 2 ? -1 : 1;
      bones[legs[i]]["rotate"] = {key_angle(0, 0), key_angle(d / 4, 20 * s), key_angle(d * 3 / 4, -20 * s),
                                  key_angle(d, 0)};
    }
    bob(first(Role::Body, Role::Root), g.h * 0.02);
    if (legs.empty()) bones["root"]["translate"] = {key_xy(0, 0, 0), key_xy(d, g.w * 0.25, 0)};
  } else if (motion == "roar") {
    std::string head = first(Role::Head, Role::Body);
    bones[head]["rotate"] = {key_angle(0, 0), key_angle(d * 0.3, 25), key_angle(d * 0.7, 25), key_angle(d, 0)};
    bones[head]["scale"] = {key_xy(0, 1, 1), key_xy(d * 0.3, 1.15, 1.15), key_xy(d * 0.7, 1.15, 1.15),
                            key_xy(d, 1, 1)};
  } else if (motion == "swing") {
    std::string arm = first(Role::Handle, Role::Body);
    bones[arm]["rotate"] = {key_angle(0, 0), key_angle(d * 0.3, 35), key_angle(d * 0.6, -40), key_angle(d, 0)};
  } else if (motion == "pan") {
    auto panels = g.bones_with(Role::Panel);
    if (panels.empty()) panels = {first(Role::Body, Role::Root)};
    for (size_t i = 0; i < panels.size(); ++i) {
      double dx = g.w * 0.04 * (i % 2 ? -1 : 1), dy = g.h * 0.03 * (i + 1);
      bones[panels[i]]["translate"] = {key_xy(0, 0, 0), key_xy(d * (0.25 + 0.1 * i), dx, -dy),
                                       key_xy(d * 0.75, -dx, dy / 2), key_xy(d, 0, 0)};
    }
  } else if (motion == "wipe") {
    // Grows from nothing, covers the screen from frame 20 to 40, then shrinks
    // away by the end.
    std::string cover = first(Role::Cover, Role::Body);
    bones[cover]["scale"] = {key_xy(0, 0, 0), key_xy(20, 1, 1), key_xy(40, 1, 1), key_xy(d, 0, 0)};
    bones[cover]["rotate"] = {key_angle(0, -90), key_angle(20, 0), key_angle(40, 0), key_angle(d, 90)};
  } else {  // bob
    std::string body = first(Role::Body, Role::Root);
    bob(body, std::max(2.0, g.h * 0.03));
    bones[body]["scale"] = {key_xy(0, 1, 1), key_xy(d / 2, 1.03, 0.97), key_xy(d, 1, 1)};
    auto tails = g.bones_with(Role::Tail);
    for (const auto& t : tails) bones[t]["rotate"] = {key_angle(0, 0), key_angle(d / 2, 8), key_angle(d, 0)};
  }
  return {{"duration", r3(d)}, {"bones", bones}, {"slots", json::object()}};
}

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::vector<std::string> template_bones(Template t) {
  SkeletonDef probe;
  probe.kind = t;
  std::vector<std::string> out = {"root"};
  for (const Part& p : make_rig(probe).parts) out.push_back(p.name);
  return out;
}

std::vector<std::string> template_slots(Template t) {
  std::vector<std::string> out = template_bones(t);
  out.erase(out.begin());  // every part but the root has its slot
  return out;
}

SkeletonOutput build_skeleton(const SkeletonDef& s) {
  Rig g = make_rig(s);
  // An offset moves the parts (and the box with them) away from the root, so
  // a skeleton drawn at one point shows its content elsewhere.
  for (Part& p : g.parts)
    if (p.parent == "root") p.x += s.offset_x, p.y += s.offset_y;
  g.ox -= s.offset_x;
  g.oy -= s.offset_y;
  const std::string stem = stem_of(s.path), folder = folder_of(s.path);
  SkeletonOutput out;
  json bones = json::array(), slots = json::array(), atts = json::object(), anims = json::object();
  bones.push_back({{"name", "root"}, {"parent", nullptr}, {"x", 0}, {"y", 0}, {"rotation", 0},
                   {"scale_x", 1}, {"scale_y", 1}});
  for (const auto& p : g.parts) {
    const std::string image = stem + "_" + p.name + ".png";
    bones.push_back({{"name", p.name}, {"parent", p.parent}, {"x", r3(p.x)}, {"y", r3(p.y)},
                     {"rotation", 0}, {"scale_x", 1}, {"scale_y", 1}});
    slots.push_back({{"name", p.name}, {"bone", p.name}, {"color", "ffffffff"}, {"attachment", p.name}});
    atts[p.name] = {{"image", image}, {"x", r3(p.ax)}, {"y", r3(p.ay)}, {"rotation", 0},
                    {"width", r3(p.aw)}, {"height", r3(p.ah)}};
    PictureDef pic;
    pic.path = folder + image;
    // A big cover is drawn small and scaled up; others at their own size.
    double k = std::max(p.aw, p.ah) > 512 && p.shape == Shape::Ellipse ? 256 / std::max(p.aw, p.ah) : 1;
    pic.width = std::max(1, static_cast<int>(std::lround(p.aw * k)));
    pic.height = std::max(1, static_cast<int>(std::lround(p.ah * k)));
    pic.shape = p.shape;
    pic.color = p.color;
    pic.label = s.title.empty() ? p.name : "";
    pic.title = s.title;
    out.regions.push_back(pic);
  }
  for (const BoneDef& b : s.bones)
    bones.push_back({{"name", b.name}, {"parent", b.parent}, {"x", r3(b.x)}, {"y", r3(b.y)},
                     {"rotation", 0}, {"scale_x", 1}, {"scale_y", 1}});
  for (const AttachmentDef& a : s.attachments) {
    const std::string image = stem + "_" + a.name + ".png";
    atts[a.name] = {{"image", image}, {"x", r3(a.x)}, {"y", r3(a.y)}, {"rotation", r3(a.rotation)},
                    {"width", a.width}, {"height", a.height}};
    PictureDef pic;
    pic.path = folder + image;
    pic.width = a.width;
    pic.height = a.height;
    pic.shape = a.shape;
    pic.color = a.color;
    pic.label = a.label;
    out.regions.push_back(pic);
  }
  for (const SlotDef& sl : s.slots)
    slots.push_back({{"name", sl.name}, {"bone", sl.bone}, {"color", "ffffffff"},
                     {"attachment", sl.attachment.empty() ? json(nullptr) : json(sl.attachment)}});
  for (const auto& a : s.animations) {
    json anim = animation(g, motion_for(s.kind, a), a.duration);
    for (auto it = a.bones.begin(); it != a.bones.end(); ++it)
      for (auto t = it.value().begin(); t != it.value().end(); ++t) anim["bones"][it.key()][t.key()] = t.value();
    for (auto it = a.slots.begin(); it != a.slots.end(); ++it)
      for (auto t = it.value().begin(); t != it.value().end(); ++t) anim["slots"][it.key()][t.key()] = t.value();
    anims[a.name] = anim;
  }
  out.doc = {{"format", "dino-skeleton"}, {"version", 1},         {"width", r3(g.w)},
             {"height", r3(g.h)},         {"origin", {r3(g.ox), r3(g.oy)}},
             {"bones", bones},            {"slots", slots},       {"attachments", atts},
             {"animations", anims}};
  return out;
}

void write_skeleton(const SkeletonDef& def, const fs::path& out_root) {
  SkeletonOutput o = build_skeleton(def);
  for (const auto& pic : o.regions) write_picture(pic, out_root / pic.path);
  fs::path file = out_root / def.path;
  fs::create_directories(file.parent_path());
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << o.doc.dump(1) << "\n";
    if (!f) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, file);
}

}  // namespace assetgen
