// Our own declarations of the two discord-rpc 3.4 functions Tarvesk calls, with the library's
// public records. Layout matters: on 32-bit Windows the record is 72 bytes, its int64_t
// members 8-byte aligned (MSVC and MinGW agree).
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(__i386__)
// The caller pops the arguments. Stating this keeps both sides agreed if a build changes the
// default convention; a mismatch would leave the stack pointer wrong after a call.
#define DISCORD_CALL __attribute__((cdecl))
#else
#define DISCORD_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DiscordRichPresence {
  const char* state;
  const char* details;
  int64_t startTimestamp;
  int64_t endTimestamp;
  const char* largeImageKey;
  const char* largeImageText;
  const char* smallImageKey;
  const char* smallImageText;
  const char* partyId;
  int partySize;
  int partyMax;
  const char* matchSecret;
  const char* joinSecret;
  const char* spectateSecret;
  // On 32-bit Windows this byte ends the members at offset 65, and seven bytes of padding follow.
  int8_t instance;
} DiscordRichPresence;

typedef struct DiscordUser {
  const char* userId;
  const char* username;
  const char* discriminator;
  const char* avatar;
} DiscordUser;

// Callbacks are matched by position, so their order must stay. The recorder logs whether each
// pointer is null and calls none.
typedef struct DiscordEventHandlers {
  void (*ready)(const DiscordUser* request);
  void (*disconnected)(int errorCode, const char* message);
  void (*errored)(int errorCode, const char* message);
  void (*joinGame)(const char* joinSecret);
  void (*spectateGame)(const char* spectateSecret);
  void (*joinRequest)(const DiscordUser* request);
} DiscordEventHandlers;

void DISCORD_CALL Discord_Initialize(const char* applicationId, DiscordEventHandlers* handlers,
                                     int autoRegister, const char* optionalSteamId);
// The recorder accepts a null presence and logs it as presence=null.
void DISCORD_CALL Discord_UpdatePresence(const DiscordRichPresence* presence);

#ifdef __cplusplus
}

#if defined(_WIN32) && defined(__i386__)
// With int64_t aligned to 4 the size would be 68, yet the three offsets below would not move, so
// only this check catches that change.
static_assert(sizeof(DiscordRichPresence) == 72, "discord-rpc record layout");
static_assert(offsetof(DiscordRichPresence, startTimestamp) == 8, "discord-rpc record layout");
static_assert(offsetof(DiscordRichPresence, largeImageKey) == 24, "discord-rpc record layout");
static_assert(offsetof(DiscordRichPresence, instance) == 64, "discord-rpc record layout");
#endif
#endif
