/*
 * Overwrites the first five bytes of MessageBoxA with a jump to LoggedMessageBox, so that calls in
 * this process end up there, are logged as one line and return IDOK. Nothing here takes the jump
 * out again.
 */
#include "message_box.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "main_thread.h"
#include "sim_log.h"

namespace simgame {
namespace {

// Takes the same arguments and calling convention as MessageBoxA, because it returns straight to
// that function's caller with the stack as the caller expects it.
int WINAPI LoggedMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  tarvesk::logtext::Line line;
  tarvesk::logtext::Begin(line);
  tarvesk::logtext::Put(line, "messagebox thread=");
  tarvesk::logtext::Put(line, OnMainThread() ? "main" : "other");
  tarvesk::logtext::Put(line, " owner=");
  if (owner == nullptr) {
    tarvesk::logtext::Put(line, "null");
  } else {
    tarvesk::logtext::PutHex(line, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner)));
  }
  tarvesk::logtext::Put(line, " flags=");
  tarvesk::logtext::PutHex(line, flags);
  tarvesk::logtext::PutField(line, "caption", caption);
  tarvesk::logtext::PutField(line, "text", text);
  WriteLine(line);
  return IDOK;
}

}  // namespace

bool InterceptMessageBox() {
  // Loads user32 if it is not in the process yet; the reference is kept, so the patched copy stays
  // loaded.
  HMODULE user32 = LoadLibraryA("user32.dll");
  auto* target = user32 != nullptr
                     ? reinterpret_cast<uint8_t*>(GetProcAddress(user32, "MessageBoxA"))
                     : nullptr;
  if (target == nullptr) {
    fprintf(stderr, "nfsc-sim: user32's MessageBoxA was not found\n");
    return false;
  }
  DWORD previous = 0;
  if (!VirtualProtect(target, 5, PAGE_EXECUTE_READWRITE, &previous)) {
    fprintf(stderr, "nfsc-sim: MessageBoxA cannot be made writable (%lu)\n", GetLastError());
    return false;
  }
  // Relative to the byte after the five-byte jump.
  const uint32_t relative = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&LoggedMessageBox) -
                                                  (reinterpret_cast<uintptr_t>(target) + 5));
  target[0] = 0xE9;
  memcpy(target + 1, &relative, sizeof relative);
  VirtualProtect(target, 5, previous, &previous);
  FlushInstructionCache(GetCurrentProcess(), target, 5);
  return true;
}

}  // namespace simgame
