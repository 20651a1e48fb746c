/*
 * Builds and closes modal dialogs from a constant table. Creation makes the frame, the locker and
 * the close button and sets alarm 1; when that fires, get_dialog looks up `name` in kKinds and
 * creates the elements at their layout slots. The locker, the close button, the back key and
 * scr_ok are all wired to user event kClose, which destroys the dialogs and their elements;
 * on_destroy then removes the dialog's two helpers and its own text. The functions after that are
 * the button callbacks and the lookup of the addresses they open.
 */
#include "shell/ui/obj_dlg.h"

#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "shell/core/globals.h"
#include "shell/input/obj_screen_locker.h"
#include "extensions/toast.h"
#include "shell/kit/kit.h"
#include "shell/language/lang_control.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/startup/scr_def_lang.h"
#include "shell/startup/settings.h"
#include "shell/texts/text_sprites.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg_btn.h"
#include "shell/ui/obj_dlg_pic.h"
#include "shell/ui/obj_dlg_text.h"

namespace game {

namespace {

constexpr eng::Color kBrown{120, 72, 41};

// A button, text or picture of a kind. `text` is the index into the shared
// text sprites; -1 for none.
struct BtnDef {
  int slot;
  const char* pic;    // nullptr: the dialog button's own picture
  const char* cache;
  int text;
  DlgScript use;
};
struct TextDef {
  int slot;
  int text;  // -1: the dialog's own "COMING SOON"
};
struct PicDef {
  int slot;
  const char* file;
  const char* cache;
};

// The spans refer to the constexpr arrays below, which live as long as the program, so a row owns
// and copies nothing.
struct KindDef {
  std::string_view kind;
  std::span<const BtnDef> buttons;
  std::span<const TextDef> texts;
  std::span<const PicDef> pics;
  double raise = 0;  // the buttons stand this much above their slots
};

constexpr const char* kLong = "UI/dlg/btn_l_size.png";
constexpr const char* kLongCache = "spr_btn_long";


constexpr BtnDef kNoInetBtn[] = {{3, kLong, kLongCache, 7, scr_ok}};
constexpr TextDef kNoInetText[] = {{2, 8}};
constexpr PicDef kNoInetPic[] = {{1, "UI/dlg/spr_dlg5_6.png", "no_inet"}};

constexpr BtnDef kExitBtn[] = {{2, kLong, kLongCache, 7, scr_yes_exit}};
constexpr TextDef kExitText[] = {{1, 14}};

constexpr BtnDef kRateBtn[] = {{0, nullptr, nullptr, 6, scr_rate}, {1, kLong, kLongCache, 10, scr_feedback}};
constexpr TextDef kRateText[] = {{0, kRateTextSlot}};
constexpr PicDef kRatePic[] = {{0, "UI/dlg/spr_rate_us_art.png", "spr_dlg_pic"}};

constexpr BtnDef kLangBtn[] = {{4, nullptr, nullptr, 17, scr_retry_download},
                                {5, nullptr, nullptr, 18, scr_def_lang},
                                {6, nullptr, nullptr, 19, scr_another_lang}};
constexpr TextDef kLangText[] = {{3, 20}};
constexpr PicDef kLangPic[] = {{2, "UI/dlg/spr_dlg5_6.png", "no_inet"}};

constexpr TextDef kSoonText[] = {{2, -1}};

const KindDef kKinds[] = {
    {"no_inet", kNoInetBtn, kNoInetText, kNoInetPic, 20},
    {"exit", kExitBtn, kExitText, {}, 0},
    {"rate_us", kRateBtn, kRateText, kRatePic, 0},
    {"start_lang", kLangBtn, kLangText, kLangPic, 20},
    {"coming_soon", {}, kSoonText, {}, 0},
    {"dino_window", {}, {}, {}, 0},
};

// An index of -1, or one past the loaded texts, gives the empty sprite id. The button and the text
// both skip drawing an empty id, so such an element just shows no text.
eng::SpriteId shared_text(int index) {
  const auto& t = g().spr_text;
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[index];
}

// A slot without a layout position puts the element at the dialog's own origin.
DlgPos place(DlgTable table, int slot, const obj_dlg& d) {
  return get_layout_pos(table, slot).value_or(DlgPos{d.x, d.y});
}

}  // namespace

// ---- the frame ---------------------------------------------------------------

double obj_dlg::right_edge() const {
  if (!sprite_index) return x;
  // The part of the sprite to the right of its origin, scaled. A sprite 600 wide with origin 300,
  // at x 400 and scale 0.9, ends at 400 + 300 * 0.9 = 670.
  return x + (eng::gfx::sprite_width(sprite_index) - eng::gfx::sprite_xorigin(sprite_index)) * image_xscale;
}

double obj_dlg::top_edge() const {
  if (!sprite_index) return y;
  return y - eng::gfx::sprite_yorigin(sprite_index) * image_yscale;
}

void obj_dlg::on_create() {
  mtObj::on_create();
  track_back_key = 1;
  sprite_index = loadSprite("UI/dlg/spr_base_dlg7_7.png", "spr_base_dlg7_7");
  x = eng::room_width() / 2.0;
  y = eng::room_height() / 2.0;
  image_xscale = image_yscale = kScale;
  depth = kDepth;

  auto* locker = eng::instance_create<obj_screen_locker>(0, 0);
  locker->obj = id();
  locker->ev = kClose;
  // A larger depth lies further back, so the locker covers the room but stays behind the frame.
  locker->depth = depth + 1;
  scr = locker;

  toast = 1;

  // In the story scene a tap beside the dialog belongs to the scene.
  if (eng::room_current() == rm_action_lvl) locker->mt_enable = 0;

  // The edges are computed from the sprite, position and scale, so those must be set before this
  // line.
  auto* close = eng::instance_create_depth<obj_btn_close>(right_edge() - 22, top_edge() + 30, depth - 1);
  close->obj = id();
  close->ev = kClose;
  ist = close;

  name = "";
  // The name is still empty while this runs, since the creator sets it afterwards. Building here
  // would find no kind, so the build waits for the alarm.
  alarm[1] = 1;
}

void obj_dlg::on_alarm(int n) {
  if (n == 1) user_event(kBuild);
  // Ends the block that toast_no_network sets.
  if (n == 2) toast = 1;
}

void obj_dlg::on_user(int n) {
  if (n == kBuild) {
    get_dialog(*this, name);
    return;
  }
  if (n != kClose) return;
  // Elements belong to no particular dialog, so closing one closes all.
  eng::instance_destroy_all<obj_dlg>();
  eng::instance_destroy_all<obj_dlg_btn>();
  eng::instance_destroy_all<obj_dlg_text>();
  eng::instance_destroy_all<obj_dlg_pic>();
}

void obj_dlg::on_back_key() {
  // For this kind the back key does nothing; the other ways to close are not affected here.
  if (name == "dino_window") return;
  user_event(kClose);
}

void obj_dlg::on_destroy() {
  // Either reference can be empty by now; "start_lang", for one, drops its close button while
  // building.
  if (scr) scr->destroy();
  if (ist) ist->destroy();
  if (own_text) {
    // Its text may still be drawn by an element this frame: elements go
    // with their dialog, so nothing draws it after this.
    eng::gfx::sprite_delete(own_text);
    own_text = {};
  }
}

void obj_dlg::on_room_end() {
  // The room's instances go without destroy events; a held room keeps them.
  if (room_kept_for_pause()) return;
  if (own_text) eng::gfx::sprite_delete(own_text);
  // Clearing the id keeps a later on_destroy from deleting the same sprite again.
  own_text = {};
}

// ---- building ----------------------------------------------------------------------

void get_dialog(obj_dlg& d, const std::string& kind) {
  const KindDef* def = nullptr;
  for (const KindDef& k : kKinds)
    if (k.kind == kind) def = &k;
  if (!def) return;

  if (kind == "start_lang") {
    // Ended only by its buttons.
    d.track_back_key = 0;
    d.image_xscale = d.image_yscale = 1;
    if (d.ist) d.ist->destroy();
    d.ist.reset();
    // The locker stays in place but loses the dialog its close event would go to.
    if (d.scr) d.scr->obj = {};
  }

  // Elements are stacked towards the viewer: with the frame at depth -100, buttons lie at -101,
  // texts at -102 and pictures at -103.
  for (const BtnDef& b : def->buttons) {
    const DlgPos p = place(DlgTable::btn, b.slot, d);
    // y grows downwards, so a raise of 20 moves a button from a slot y of 500 to 480. Texts and
    // pictures ignore the raise.
    auto* e = eng::instance_create_depth<obj_dlg_btn>(p[0], p[1] - def->raise, d.depth - 1);
    e->ind = b.slot;
    // Without a picture here the button keeps the one its on_create loaded.
    if (b.pic) e->sprite_index = loadSprite(b.pic, b.cache);
    e->spr = shared_text(b.text);
    e->use = b.use;
  }
  for (const TextDef& t : def->texts) {
    const DlgPos p = place(DlgTable::text, t.slot, d);
    auto* e = eng::instance_create_depth<obj_dlg_text>(p[0], p[1], d.depth - 2);
    e->ind = t.slot;
    if (t.text >= 0) {
      e->spr_text = shared_text(t.text);
    } else {
      // Releases the text of an earlier build before its id is overwritten.
      if (d.own_text) eng::gfx::sprite_delete(d.own_text);
      d.own_text = _text_to_sprite("COMING SOON", 76, 6, 800);
      text_sprite_align(d.own_text, 1, 1);
      e->spr_text = d.own_text;
      e->image_angle = 15;
    }
    e->col = kBrown;
    // Presses are then tested against the shape of the text, as the element has no other sprite
    // set here.
    e->mask_index = e->spr_text;
  }
  for (const PicDef& pc : def->pics) {
    const DlgPos p = place(DlgTable::pic, pc.slot, d);
    auto* e = eng::instance_create_depth<obj_dlg_pic>(p[0], p[1], d.depth - 3);
    e->ind = pc.slot;
    e->sprite_index = loadSprite(pc.file, pc.cache);
  }

  if (kind == "coming_soon") {
    const eng::SpriteId frame = loadSprite("menu/spr_coming_soon.png", "spr_coming_soon");
    // This reaches all open dialogs, not only `d`. The close button moves relative to where it
    // stands, 36 to the right and 20 up.
    eng::with<obj_dlg>([frame](obj_dlg& o) {
      o.sprite_index = frame;
      if (o.ist) {
        o.ist->x += 36;
        o.ist->y -= 20;
      }
    });
  }
}

obj_dlg* open_dialog(const std::string& kind) {
  auto* d = eng::instance_create<obj_dlg>(eng::room_width() / 2.0, eng::room_height() / 2.0);
  // The kind can only be set after creation, because on_create clears the name.
  d->name = kind;
  return d;
}

// The flag lives in the dialog, so with no dialog open nothing is shown.
void toast_no_network() {
  eng::with<obj_dlg>([](obj_dlg& d) {
    if (!d.toast) return;
    ext::toast("Check your network connection");
    d.toast = 0;
    // Alarms count frames, so three seconds are 3 * kFps; on_alarm(2) then allows the toast again.
    d.alarm[2] = 3 * eng::kFps;
  });
}

// ---- callbacks ---------------------------------------------------------------------

void scr_ok() {
  eng::with<obj_dlg>([](obj_dlg& d) { d.user_event(obj_dlg::kClose); });
}

void scr_yes_exit() { eng::platform::request_quit(); }

namespace {

// "config/store.json" as an object (empty when missing or malformed).
nlohmann::json store_config() {
  const auto text = eng::storage::assets::read("config/store.json");
  if (!text) return nlohmann::json::object();
  // With exceptions turned off, malformed text yields a discarded value. That is not an object, so
  // it ends as the empty object below.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

std::string text_at(const nlohmann::json& j, const char* group, const char* key) {
  // Both levels are checked before indexing: operator[] on a const json must not be given a
  // missing key, and get<std::string> throws on another type.
  if (!j.contains(group) || !j[group].is_object()) return "";
  const auto& g = j[group];
  return g.contains(key) && g[key].is_string() ? g[key].get<std::string>() : "";
}

}  // namespace

std::string store_url() {
  // Also the key for a system that none of the cases below names.
  const char* key = "linux";
  switch (eng::platform::os_type()) {
    case eng::platform::Os::windows: key = "windows"; break;
    case eng::platform::Os::android: key = "android"; break;
    case eng::platform::Os::ios: key = "ios"; break;
    case eng::platform::Os::linux_os: key = "linux"; break;
  }
  return text_at(store_config(), "store", key);
}

std::string developer_page_url() {
  const bool ios = eng::platform::os_type() == eng::platform::Os::ios;
  return text_at(store_config(), "developer", ios ? "ios" : "other");
}

std::string support_page_url() {
  const nlohmann::json j = store_config();
  if (!j.contains("support") || !j["support"].is_string()) return "";
  const std::string url = j["support"].get<std::string>();
  // Only a secure web page is opened.
  return url.rfind("https://", 0) == 0 ? url : "";
}

void scr_feedback() {
  const std::string url = support_page_url();
  if (url.empty())
    sd("feedback: no support page configured");
  else
    eng::platform::open_url(url);
}

void scr_rate() {
  scr_ok();
  const std::string url = store_url();
  if (url.empty())
    sd("rate: no store page configured for " + eng::platform::os_name());
  else
    eng::platform::open_url(url);
  // Runs after both branches, so the flag is stored even when no store page is configured.
  save_setting({{"rate", 1}});
}

}  // namespace game
