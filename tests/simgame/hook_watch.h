// Watches the plug-in's hooking kit patch the four hooked routines while the plug-in loads.
// Their pages are read-execute only, as in the game's code section, so a kit must change the
// protection (or at least flush the instruction cache) around each patch. kernel32's
// VirtualProtect, VirtualProtectEx and FlushInstructionCache are routed through the
// simulated game for the load, and at each of those calls the routines' first bytes are
// compared with the original ones: so the order in which the routines became patched is
// seen, patch by patch.
#pragma once

namespace simgame {

bool ArmHookWatch();
void DisarmHookWatch();
// Logs "hooks ..." (the routines in the order they were patched, or "none") and a failure
// when the order could not be seen.
void ReportHookInstallation();

}  // namespace simgame
