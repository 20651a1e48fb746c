#include "shell/analytics/Analytic.h"

#include "shell/rooms.h"

namespace game {

namespace {
constexpr int kSecond = 60;  // frames

// Bucket thresholds, highest first: more than `over` seconds gives `bucket`.
struct Bucket {
  int over, bucket;
};
constexpr Bucket kBuckets[] = {{301, 10}, {241, 9}, {181, 8}, {121, 7}, {91, 6},
                               {51, 5},   {41, 4},  {31, 3},  {21, 2},  {11, 1}};
}  // namespace

Analytic::Analytic() { persistent = true; }

void Analytic::on_room_start() {
  // The pause room neither counts nor resets the game room's time.
  if (eng::room_current() == rm_pause) return;
  time = 0;
  timer = 0;
  timer_pre = 0;
  alarm[0] = kSecond;
}

void Analytic::on_alarm(int n) {
  if (n != 0) return;
  if (eng::room_current() != rm_pause) ++time;
  alarm[0] = kSecond;
}

void Analytic::on_step() {
  timer_pre = timer;
  for (const Bucket& b : kBuckets) {
    if (time > b.over) {
      timer = b.bucket;
      break;
    }
  }
}

}  // namespace game
