// Tarvesk's own hooking kit, with the four Microsoft Detours operations the plug-in needs and
// their meaning: DetourAttach queues a hook of the routine whose address *pointer holds, and a
// successful commit leaves *pointer holding a trampoline that runs the routine's original
// first instructions and jumps back. Results are 0 (NO_ERROR) or a Windows error code.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

long DetourTransactionBegin(void);
long DetourUpdateThread(void* thread);
long DetourAttach(void** pointer, void* detour);
long DetourTransactionCommit(void);

#ifdef __cplusplus
}
#endif
