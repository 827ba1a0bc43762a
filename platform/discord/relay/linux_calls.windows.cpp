#include "linux_calls.windows.h"

#include <cstddef>
#include <cstring>

namespace tarvesk::linux_calls {
namespace {

// The i386 system call numbers (arch/x86/entry/syscalls/syscall_32.tbl). socketcall is the one
// entry to the socket calls that every i386 kernel has; the direct ones came only in 4.3.
enum SystemCall : int32_t {
  kSysRead = 3,
  kSysOpen = 5,
  kSysClose = 6,
  kSysSocketcall = 102,
  kSysGetuid32 = 199,
};

// socketcall's first argument: which socket call; its second points at that call's arguments.
enum SocketCall : int32_t {
  kSocket = 1,
  kConnect = 3,
  kSend = 9,
  kRecv = 10,
  kShutdown = 13,
  kGetsockopt = 15,
};

constexpr int32_t kInterrupted = -4;         // -EINTR
constexpr int32_t kAlreadyConnected = -106;  // -EISCONN
constexpr int32_t kOpenReadOnly = 0;
constexpr int32_t kOpenCloseOnExec = 02000000;  // O_CLOEXEC: Wine's child processes get none
constexpr int32_t kAfUnix = 1;
constexpr int32_t kSockStream = 1;
constexpr int32_t kSockCloseOnExec = 02000000;  // SOCK_CLOEXEC
constexpr int32_t kMsgNoSignal = 0x4000;  // MSG_NOSIGNAL: a closed peer is an error, not a signal
constexpr int32_t kShutReadWrite = 2;     // SHUT_RDWR
constexpr int32_t kSolSocket = 1;
constexpr int32_t kSoPeercred = 17;

struct UnixAddress {  // struct sockaddr_un
  uint16_t family;
  char path[108];
};

struct PeerCredentials {  // struct ucred
  int32_t pid;
  uint32_t uid;
  uint32_t gid;
};

// int 0x80: the number in EAX, the arguments in EBX, ECX, EDX; the answer comes back in EAX.
int32_t Call3(int32_t number, uint32_t a, uint32_t b, uint32_t c) {
  int32_t result;
  do {
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c) : "memory");
  } while (result == kInterrupted);
  return result;
}

uint32_t Word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

int32_t SocketCall(SocketCall call, const uint32_t* arguments) {
  return Call3(kSysSocketcall, call, Word(arguments), 0);
}

}  // namespace

int32_t OpenForReading(const char* path) {
  return Call3(kSysOpen, Word(path), kOpenReadOnly | kOpenCloseOnExec, 0);
}

int32_t Read(int32_t fd, void* buffer, uint32_t size) {
  return Call3(kSysRead, fd, Word(buffer), size);
}

int32_t Close(int32_t fd) { return Call3(kSysClose, fd, 0, 0); }

int32_t ConnectUnixSocket(const char* path) {
  UnixAddress address = {};
  const std::size_t length = strnlen(path, sizeof address.path);
  if (length >= sizeof address.path) return kPathTooLong;
  address.family = kAfUnix;
  std::memcpy(address.path, path, length);

  const uint32_t socketArguments[3] = {kAfUnix, kSockStream | kSockCloseOnExec, 0};
  const int32_t fd = SocketCall(kSocket, socketArguments);
  if (fd < 0) return fd;
  const uint32_t connectArguments[3] = {static_cast<uint32_t>(fd), Word(&address), sizeof address};
  // A connect a signal interrupted goes on in the kernel: asked again, it may be done already.
  const int32_t connected = SocketCall(kConnect, connectArguments);
  if (connected < 0 && connected != kAlreadyConnected) {
    Close(fd);
    return connected;
  }
  return fd;
}

int32_t SendAll(int32_t fd, const void* bytes, uint32_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const uint32_t arguments[4] = {static_cast<uint32_t>(fd), Word(next), size, kMsgNoSignal};
    const int32_t sent = SocketCall(kSend, arguments);
    if (sent < 0) return sent;
    next += sent;
    size -= static_cast<uint32_t>(sent);
  }
  return 0;
}

int32_t Receive(int32_t fd, void* buffer, uint32_t size) {
  const uint32_t arguments[4] = {static_cast<uint32_t>(fd), Word(buffer), size, 0};
  return SocketCall(kRecv, arguments);
}

int32_t ShutDown(int32_t fd) {
  const uint32_t arguments[2] = {static_cast<uint32_t>(fd), kShutReadWrite};
  return SocketCall(kShutdown, arguments);
}

int32_t PeerUserId(int32_t fd, uint32_t* uid) {
  PeerCredentials credentials = {};
  uint32_t size = sizeof credentials;
  const uint32_t arguments[5] = {static_cast<uint32_t>(fd), kSolSocket, kSoPeercred,
                                 Word(&credentials), Word(&size)};
  const int32_t result = SocketCall(kGetsockopt, arguments);
  if (result < 0) return result;
  *uid = credentials.uid;
  return 0;
}

uint32_t UserId() { return static_cast<uint32_t>(Call3(kSysGetuid32, 0, 0, 0)); }

}  // namespace tarvesk::linux_calls
