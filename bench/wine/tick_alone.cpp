// The plug-in's own code under Wine, apart from any game routine: ActivityTick compiled with
// the plug-in's MinGW flags, against the simulated host of the native tests instead of the
// simulated game's routines at fixed addresses. Beside the tick rate of the simulated game,
// this tells how much of a tick's cost is Tarvesk's and how much the routines it asks.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "activity/activity.h"
#include "scenes.h"

namespace {

double Seconds() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (ticks <= 0) return 2;
  for (const tarvesk::bench::Scene& scene : tarvesk::bench::Scenes()) {
    tarvesk::bench::StartScene(scene);
    // The best of five runs: the least disturbed by the rest of the machine.
    double best = 0;
    for (int run = 0; run < 5; ++run) {
      const double start = Seconds();
      for (int at = 0; at < ticks; ++at) tarvesk::ActivityTick(0.016f);
      const double nanoseconds = (Seconds() - start) * 1e9 / ticks;
      if (run == 0 || nanoseconds < best) best = nanoseconds;
    }
    std::printf("%s\t%.0f\n", scene.name, best);
  }
  return 0;
}
