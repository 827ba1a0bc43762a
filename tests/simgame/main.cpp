// nfsc-sim.exe: a stand-in for nfsc.exe v1.4 that loads tarvesk.asi from its own folder and
// plays a scenario, for the end-to-end tests under Wine. Never shipped.
//
//   nfsc-sim.exe [options] SCENARIO
//     --entry-point HEX   AddressOfEntryPoint to present (default: the supported game's)
//     --plugin PATH       the plug-in, relative to this folder (default tarvesk.asi)
//     --log PATH          the session log (default: the TARVESK_DISCORD_LOG variable, which
//                         the recording discord-rpc.dll appends to as well)
//     --x87-control HEX   the x87 control word the game runs with (default 0x007F)
//     --mxcsr HEX         the MXCSR the game runs with (default 0x9FC0)
//     --unhookable HEX    give the hooked routine at that address a prologue no hooking
//                         kit can relocate
//     --check             read the scenario, print its steps as understood, and stop
//
// Exit codes: 0 every check held; 1 a check failed (FAIL lines in the log); 2 bad command
// line or scenario (nothing is run and no log is written); 3 the game could not be prepared
// or crashed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "game_routines.h"
#include "host/game_interface.h"
#include "scenario.h"
#include "session.h"
#include "sim_log.h"

namespace {

int Usage(const char* problem) {
  fprintf(stderr,
          "nfsc-sim: %s\nusage: nfsc-sim.exe [--entry-point HEX] [--plugin PATH] [--log PATH] "
          "[--x87-control HEX] [--mxcsr HEX] [--unhookable HEX] [--check] SCENARIO\n",
          problem);
  return 2;
}

bool ParseHex(const char* text, uint32_t limit, uint32_t& value) {
  char* end = nullptr;
  const unsigned long long parsed = strtoull(text, &end, 16);
  if (end == text || *end != '\0' || parsed > limit) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  simgame::SessionOptions options;
  options.entryPoint = tarvesk::host_address::kSupportedEntryPoint;
  options.pluginPath = "tarvesk.asi";
  // The game's own state: 24-bit x87 precision as Direct3D 9 leaves it, and SSE with
  // flush-to-zero and denormals-are-zero; neither is what a C runtime starts with.
  options.floatingPoint = {0x007F, 0x9FC0};
  options.unhookable = simgame::kHookedRoutines;
  const char* logPath = nullptr;
  const char* scenarioPath = nullptr;
  bool checkOnly = false;

  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    const bool hasValue = index + 1 < argc;
    uint32_t value = 0;
    if (strcmp(argument, "--check") == 0) {
      checkOnly = true;
    } else if (strcmp(argument, "--entry-point") == 0 && hasValue) {
      if (!ParseHex(argv[++index], 0xFFFFFFFFu, value))
        return Usage("--entry-point needs a hex number");
      options.entryPoint = value;
    } else if (strcmp(argument, "--unhookable") == 0 && hasValue) {
      if (!ParseHex(argv[++index], 0xFFFFFFFFu, value))
        return Usage("--unhookable needs a hex address");
      int routine = 0;
      while (routine < simgame::kHookedRoutines &&
             simgame::HookedRoutineAddress(static_cast<simgame::HookedRoutine>(routine)) != value) {
        ++routine;
      }
      if (routine == simgame::kHookedRoutines)
        return Usage("--unhookable needs a hooked routine's address");
      options.unhookable = routine;
    } else if (strcmp(argument, "--plugin") == 0 && hasValue) {
      options.pluginPath = argv[++index];
    } else if (strcmp(argument, "--log") == 0 && hasValue) {
      logPath = argv[++index];
    } else if (strcmp(argument, "--x87-control") == 0 && hasValue) {
      if (!ParseHex(argv[++index], 0xFFFFu, value))
        return Usage("--x87-control needs a 16-bit hex number");
      options.floatingPoint.x87Control = static_cast<uint16_t>(value);
    } else if (strcmp(argument, "--mxcsr") == 0 && hasValue) {
      if (!ParseHex(argv[++index], 0xFFFFu, value))
        return Usage("--mxcsr needs a hex number below 0x10000");
      options.floatingPoint.mxcsr = value;
    } else if (argument[0] == '-' || scenarioPath != nullptr) {
      return Usage("unknown or incomplete argument");
    } else {
      scenarioPath = argument;
    }
  }
  if (scenarioPath == nullptr) return Usage("no scenario given");

  simgame::Scenario scenario;
  if (!simgame::ReadScenario(scenarioPath, scenario)) return 2;
  if (checkOnly) {
    simgame::PrintScenario(scenario, stdout);
    return 0;
  }

  static char environmentPath[MAX_PATH];
  if (logPath != nullptr) {
    SetEnvironmentVariableA("TARVESK_DISCORD_LOG", logPath);
  } else {
    const DWORD length =
        GetEnvironmentVariableA("TARVESK_DISCORD_LOG", environmentPath, sizeof environmentPath);
    if (length == 0 || length >= sizeof environmentPath) {
      return Usage("no log: give --log or set TARVESK_DISCORD_LOG");
    }
    logPath = environmentPath;
  }
  if (!simgame::OpenLog(logPath)) {
    fprintf(stderr, "nfsc-sim: cannot write the log %s\n", logPath);
    return 2;
  }
  return simgame::RunSession(scenario, options);
}
