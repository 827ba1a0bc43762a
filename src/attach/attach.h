// The plug-in's entry: the host check, the four hooks and the worker thread.
#pragma once

namespace tarvesk {

// The loader's notification routine (DllMain's contract): false refuses the load, and only
// the process-attach notification can give it.
bool AttachToHost(void* module, unsigned long reason, void* reserved);

}  // namespace tarvesk
