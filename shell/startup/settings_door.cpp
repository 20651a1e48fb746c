// The one door through which the game writes its settings map.
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/startup/settings.h"

namespace game {

namespace {
// A map that is somehow not one starts afresh before a key goes in.
eng::storage::Map& as_object(eng::storage::Map& m) {
  if (!m.is_object()) m = eng::storage::Map::object();
  return m;
}
}  // namespace

bool save_setting(std::initializer_list<std::pair<const char*, eng::storage::Map>> changes) {
  eng::storage::Map& s = as_object(g().setting);
  for (const auto& [key, value] : changes) s[key] = value;
  if (eng::storage::map_save(kSettingFile, s)) return true;
  sd(std::string(kSettingFile) + ": not saved");
  return false;
}

}  // namespace game
