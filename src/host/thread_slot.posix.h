// Where the native builds keep a thread's PluginFloatingPoint (floating_point.h): a
// thread-local pointer, which on Linux is one load from the thread's own segment.
#pragma once

namespace tarvesk::host {

inline thread_local void* threadFloatingPoint = nullptr;

inline bool ThreadFloatingPointReady() { return true; }
inline void* ThreadFloatingPoint() { return threadFloatingPoint; }
inline void SetThreadFloatingPoint(void* value) { threadFloatingPoint = value; }

}  // namespace tarvesk::host
