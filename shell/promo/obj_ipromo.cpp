#include "shell/promo/obj_ipromo.h"

#include <algorithm>
#include <cmath>

#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/skeleton.h"
#include "extensions/promo.h"
#include "shell/core/globals.h"
#include "shell/dev/dev_tools.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"

namespace game {

namespace {

// Never gives less than 1, so a zero or negative time from the service still yields a countdown
// and not the -1 that on_alarm uses for off.
int frames_of(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * eng::kFps))); }

// The built-in stand-ins: on Windows the banner shows them instead of a
// promotion from the service.
bool builtin_defaults() { return dev_tools_on(); }

}  // namespace

// ---- controller -----------------------------------------------------------------

obj_ipromo_control::obj_ipromo_control() { persistent = true; }

void obj_ipromo_control::on_create() {
  initialize = builtin_defaults() ? 1 : 0;
  room_list = {rm_menu};
  ext::promo::init(0);
}

void obj_ipromo_control::on_async(const std::string& kind, const nlohmann::json& map) {
  if (kind != ext::promo::kAsyncKind || !map.is_object()) return;
  auto id = map.find("id");
  if (id == map.end() || !id->is_string() || *id != "IPromo") return;
  // On Windows nothing waits for the service.
  if (builtin_defaults()) return;
  initialize = 1;
  alarm[kPoll] = frames_of(2);
}

void obj_ipromo_control::on_room_start() {
  // Overwrites whatever the alarm held, so the pause left by a banner that went with the room is
  // cut to one second on entering a listed room.
  if (std::find(room_list.begin(), room_list.end(), eng::room_current()) != room_list.end())
    alarm[kPoll] = frames_of(1);
}

bool obj_ipromo_control::may_show() const {
  if (initialize != 1) return false;
  if (std::find(room_list.begin(), room_list.end(), eng::room_current()) == room_list.end()) return false;
  if (!eng::platform::network_available() || !g().ad) return false;
  if (eng::instance_exists<obj_ipromo>()) return false;
  return builtin_defaults() || ext::promo::validate();
}

void obj_ipromo_control::on_alarm(int n) {
  if (n != kPoll) return;
  // Armed before the check, so that a refusal only delays the next try by five seconds.
  alarm[kPoll] = frames_of(5);
  if (!may_show()) return;
  // Has to come before the creation: a banner that finds "empty_promo" destroys itself inside
  // on_create, and its on_destroy sets this alarm, which a later -1 would wipe out.
  alarm[kPoll] = -1;
  eng::instance_create_depth<obj_ipromo>(eng::room_width() / 2.0, eng::room_height() / 2.0, obj_ipromo::kDepth);
}

// ---- banner ----------------------------------------------------------------------

void obj_ipromo::on_create() {
  sprite_index = loadSprite("menu/spr_ipromo_obj.json", "spr_ipromo_obj");
  // The skeleton's root part stands at the room centre: it takes no touch.
  eng::skel::slot_hide(*this, "body");
  eng::skel::set_animation(*this, "0_action_0");
  time_life = kLife;
  time_pause = kPause;
  url = ext::promo::default_url();
  builtin_ = loadSprite("menu/spr_ipromo_default.png", "spr_ipromo_default");
  spr_asset = builtin_;
  if (!builtin_defaults()) {
    // Leaves before the service's values are read, so time_pause is still kPause and the next poll
    // comes after 10 seconds. spr_asset is still the built-in picture, so on_destroy deletes
    // nothing.
    if (ext::promo::current() == "empty_promo") {
      destroy();
      return;
    }
    time_life = ext::promo::life();
    time_pause = ext::promo::pause();
    url = ext::promo::link();
    spr_asset = ext::promo::icon(ext::promo::image());
  }
  eng::skel::slot_set_picture(*this, kIconSlot, spr_asset);
  alarm[kLeave] = frames_of(time_life);
}

void obj_ipromo::on_alarm(int n) {
  if (n == kLeave) eng::skel::set_animation(*this, "0_action_1");
}

void obj_ipromo::on_animation_end(const std::string& animation) {
  if (animation == "0_action_0" || animation == "0_action_0_") {
    // Setting the staying animation again at each of its ends is what repeats it.
    eng::skel::set_animation(*this, "0_action_0_");
  } else if (animation == "0_action_1") {
    destroy();
  }
}

void obj_ipromo::on_touch_press(int /*finger*/) {
  if (ext::promo::ad_playing()) {
    sd("IPromo: an ad is playing");
    return;
  }
  // Only a web page over https or a store page; anything else could start
  // whatever the system has registered for it.
  if (!ext::promo::link_allowed(url)) {
    sd("IPromo: link refused: " + url);
    return;
  }
  eng::platform::open_url(url);
}

void obj_ipromo::on_room_end() { destroy(); }

bool obj_ipromo::own_picture() const {
  return spr_asset && spr_asset != builtin_ && spr_asset != eng::gfx::sprite_placeholder();
}

void obj_ipromo::on_destroy() {
  if (own_picture()) {
    sd("IPromo: sprite delete");
    eng::gfx::sprite_delete(spr_asset);
  }
  spr_asset = {};
  if (obj_ipromo_control* c = eng::instance_first<obj_ipromo_control>()) c->alarm[obj_ipromo_control::kPoll] = frames_of(time_pause);
}

}  // namespace game
