#include "attach/attach.h"

#include <windows.h>

#include <cstdint>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "detours.h"
#include "host/game_interface.h"
#include "host/hook_table.h"
#include "linux_relay.windows.h"
#include "presence/presence.h"

namespace tarvesk {
namespace {

const char kUnsupportedHostText[] =
    "This .exe is not supported.\nPlease use v1.4 English nfsc.exe (6,88 MB (7.217.152 bytes)).";
const char kUnsupportedHostCaption[] = "Tarvesk";

bool IsSupportedHost() {
  const auto* image = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  const uint32_t peHeader = *reinterpret_cast<const uint32_t*>(image + 0x3C);
  // 0x28 is the 4-byte signature, the 20-byte file header and 16 bytes into the optional header:
  // AddressOfEntryPoint, relative to the image base, so relocation does not matter.
  const uint32_t entryPoint = *reinterpret_cast<const uint32_t*>(image + peHeader + 0x28);
  return entryPoint == host_address::kSupportedEntryPoint;
}

// Players end up with two copies in one game (the game folder and scripts/, or a renamed
// file): each would hook the routines again, start the library a second time from a thread of
// its own and send every update twice. The first copy to attach claims the process with a named
// object that carries the process id (names are shared by every process of the session); a
// later copy finds the name taken and stays out, loaded but idle. The claim is never released:
// it lasts as long as the process, also after a refused load, so one message box is all an
// unsupported game shows. False only when another copy holds it.
bool ClaimProcess() {
  char name[] = "Local\\Tarvesk-attached-00000000";
  char* digit = name + sizeof name - 1;
  for (DWORD id = GetCurrentProcessId(); digit > name + sizeof name - 9; id >>= 4) {
    *--digit = "0123456789ABCDEF"[id & 0xF];
  }
  const HANDLE claim = CreateMutexA(nullptr, FALSE, name);
  return claim == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

// The hooks lead into this module for the rest of the process: a FreeLibrary on it (another
// mod, a loader that unloads what it loaded) must not unmap the code the game jumps to.
void PinModule(void* module) {
  HMODULE pinned = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     static_cast<LPCSTR>(module), &pinned);
}

// One transaction per hook, so a routine the kit cannot take leaves the others unaffected.
void InstallHook(HostHookEntry entry, void* handler) {
  DetourTransactionBegin();
  DetourUpdateThread(GetCurrentThread());
  // Detours overwrites the table entry with its trampoline, the way to the original routine from
  // then on.
  DetourAttach(&HostHookTable[entry], handler);
  DetourTransactionCommit();
}

// Discord_Initialize starts a thread and may write the registry, which must never happen
// under the loader lock; hence this short-lived thread. Under Wine the pipe to a Linux Discord
// must exist before the library first looks for it.
DWORD WINAPI DiscordWorker(LPVOID) {
  relay::StartLinuxRelay(GetModuleHandleA("ntdll.dll"));
  StartDiscordSession();
  return 1;
}

template <typename Handler>
void* HandlerAddress(Handler handler) {
  return reinterpret_cast<void*>(handler);
}

}  // namespace

bool AttachToHost(void* module, unsigned long reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return true;
  if (!ClaimProcess()) return true;

  if (!IsSupportedHost()) {
    MessageBoxA(nullptr, kUnsupportedHostText, kUnsupportedHostCaption, MB_ICONERROR | MB_OK);
    return false;
  }

  PinModule(module);
  InstallHook(kTickEntry, HandlerAddress(&ActivityTick));
  InstallHook(kLocationNameEntry, HandlerAddress(&LocationNameHook));
  InstallHook(kHoldSetEntry, HandlerAddress(&HoldSetHook));
  InstallHook(kHoldClearEntry, HandlerAddress(&HoldClearHook));

  CreateThread(nullptr, 0, DiscordWorker, module, 0, nullptr);
  return true;
}

}  // namespace tarvesk

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return tarvesk::AttachToHost(module, reason, reserved) ? TRUE : FALSE;
}
