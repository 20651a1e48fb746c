#include "shell/sound/sound.h"

#include <deque>
#include <optional>

#include "engine/audio.h"
#include "shell/core/globals.h"
#include "shell/sound/obj_fsnd.h"

namespace game {

namespace {

std::optional<std::deque<SoundRef>>& session() { return g().sound_session; }

bool is_switchable_music(const std::string& sound) { return sound == "dino_menu" || sound == "dino_dig"; }

// A manifest name the mixer does not know yet is looked up where the asset
// pack puts effects and music, and registered for next time.
const std::string& known_name(const std::string& sound) {
  if (!eng::audio::asset_exists(sound)) {
    for (const char* dir : {"sfx/", "music/"}) {
      std::string path = std::string(dir) + sound + ".ogg";
      if (eng::audio::asset_exists(path)) {
        eng::audio::register_name(sound, path);
        break;
      }
    }
  }
  return sound;
}

}  // namespace

SoundRef snd(const std::string& sound, int loop, int priority, int join) {
  if (!g().sound) return 0;
  if (is_switchable_music(sound) && !g().music) return 0;
  SoundRef s = eng::audio::play(known_name(sound), loop != 0, priority);
  if (join == 1 && s) ss_add(s);
  return s;
}

bool snd_exists(const std::string& sound) { return eng::audio::asset_exists(known_name(sound)); }

void ss_start() { session().emplace(); }

void ss_add(SoundRef s) {
  // Sounds outside any session (before the first mini-game) are not tracked.
  if (session() && s) session()->push_back(s);
}

void ss_stop() {
  auto& q = session();
  if (!q) return;
  while (!q->empty()) {
    eng::audio::stop(q->front());
    q->pop_front();
  }
}

void snd_lfplay(const std::string& name) { snd_lfplay(name, eng::Handle{}, 0); }

void snd_lfplay(const std::string& name, eng::Handle cb_obj, int cb_ev) {
  obj_fsnd* p = eng::instance_create<obj_fsnd>(0, 0);
  p->name = name;
  p->cb_obj = cb_obj;
  p->cb_ev = cb_ev;
  p->user_event(0);
}

}  // namespace game
