// The game was built with MSVC: routines called on an object take it in ECX and pop their own
// arguments (thiscall). A hook handler must match the routine it replaces exactly. On any
// other target (the native test build) the attribute means nothing and is left out.
#pragma once

#if defined(_WIN32) && defined(__i386__)
#define TARVESK_THISCALL __attribute__((thiscall))
#define TARVESK_CDECL __attribute__((cdecl))
#else
#define TARVESK_THISCALL
#define TARVESK_CDECL
#endif
