#include <SDL.h>

#include <chrono>

#include "engine/platform.h"
#include "extensions/remote_assets.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/startup/settings.h"

namespace game {

void startupset() {
  Globals& s = g();

  // The voice-pack index starts coming in now, on its own thread, so the
  // language menu finds it (or hears of it) without ever waiting.
  ext::remote::init();

  // A fresh seed, unless the run was started with a fixed one (tests and
  // recorded runs replay the same sequence).
  if (eng::platform::settings().seed == 0)
    eng::platform::seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1);

  s.queue_sfx.clear();
  // No screen dimming or sleep while a child plays.
  SDL_DisableScreenSaver();
  s.ad = 1;
  s.room_next_ = eng::kNone;
  s.cur_stage = 0;
  s.help_destr = 0;
  s.hello = 0;
  s.cur_chapter = 0;
  s.project_directory = get_project_dir();
  s.load_res.clear();
  s.load_res_name.clear();
  s.sprites.clear();
  s.help_timer = 8;

  get_setting();
}

}  // namespace game
