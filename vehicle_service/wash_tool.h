// What the car wash's two tools share beyond the hint hands' view of them:
// the frame of their last release, so that letting go of every tool when the
// app goes to the background releases none twice.
#pragma once

#include <cstdint>

#include "engine/core.h"
#include "vehicle_service/service_help.h"

namespace game {

class wash_tool : public service_tool {
 public:
  uint64_t released_on() const { return released_on_; }

 protected:
  // Called first by each tool's release handler.
  void note_release() { released_on_ = eng::frame_number(); }

 private:
  uint64_t released_on_ = UINT64_MAX;
};

}  // namespace game
