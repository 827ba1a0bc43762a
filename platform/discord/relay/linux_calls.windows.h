// The Linux system calls the relay makes from inside Wine. A 32-bit Windows program under Wine
// is an i386 Linux process, and Wine's own sockets have no AF_UNIX, so this is how it reaches a
// Linux program's Unix socket and the process's real environment. Only the relay uses these.
#pragma once

#include <cstdint>

namespace tarvesk::linux_calls {

// Every call gives the kernel's answer: 0 or more on success, minus the error number on
// failure. An interrupted call is repeated here, so no caller sees -EINTR.
inline constexpr int32_t kPathTooLong = -36;  // -ENAMETOOLONG

int32_t OpenForReading(const char* path);
int32_t Read(int32_t fd, void* buffer, uint32_t size);
int32_t Close(int32_t fd);

// A Unix stream socket connected to the socket file at `path` (at most 107 bytes; a longer
// path is refused, never cut), or the error.
int32_t ConnectUnixSocket(const char* path);
// Sends all `size` bytes, or gives the error.
int32_t SendAll(int32_t fd, const void* bytes, uint32_t size);
// Up to `size` bytes; 0 once the peer has closed its end.
int32_t Receive(int32_t fd, void* buffer, uint32_t size);
// Ends both directions, which wakes a Receive waiting on another thread.
int32_t ShutDown(int32_t fd);

// The user id of the process listening on the other end of a connected Unix socket.
int32_t PeerUserId(int32_t fd, uint32_t* uid);
uint32_t UserId();

}  // namespace tarvesk::linux_calls
