// The error texts a failed hook leaves: each names the routine and the cause, and a short
// buffer cuts the text without overrunning it.
#include "hook_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "trampoline.h"

namespace tarvesk::detours {
namespace {

std::string Describe(const HookError& error, size_t size = 256) {
  char text[256];
  std::memset(text, 'X', sizeof text);
  DescribeHookError(error, text, size);
  return text;
}

TEST(HookError, NamesTheRefusedInstructionAndWhy) {
  // jmp +6 followed at once by another routine
  const uint8_t source[] = {0xEB, 0x06, 0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3, 0xCC, 0xCC};
  Trampoline t;
  const TrampolineResult built = BuildTrampoline(source, sizeof source, 0x617C00, 0x10000000, &t);
  ASSERT_EQ(built.status, TrampolineStatus::kRoutineTooShort);
  const HookError error = Refused(built, 0x617C00, source, sizeof source);
  EXPECT_EQ(error.kind, HookErrorKind::kUnrelocatable);
  EXPECT_EQ(Describe(error),
            "hook of 0x00617C00: the instruction at +0 (EB 06) ends the routine before byte 5 "
            "and is followed by code, not padding");

  // push ebp; loopz out of the copy: the second instruction is the one refused
  const uint8_t loop[] = {0x55, 0xE1, 0xF0, 0x8B, 0xEC, 0xCC, 0xCC};
  const TrampolineResult refused = BuildTrampoline(loop, sizeof loop, 0x5C3160, 0x10000000, &t);
  EXPECT_EQ(Describe(Refused(refused, 0x5C3160, loop, sizeof loop)),
            "hook of 0x005C3160: the instruction at +1 (E1 F0) is a branch no relocated form "
            "keeps the meaning of");

  // xor eax, eax; L: add eax, ecx; dec ecx; jnz L; ret: the jnz past the copy is refused
  const uint8_t back[] = {0x33, 0xC0, 0x03, 0xC1, 0x49, 0x75, 0xFB, 0xC3, 0xCC};
  const TrampolineResult loops = BuildTrampoline(back, sizeof back, 0x6B7930, 0x10000000, &t);
  EXPECT_EQ(Describe(Refused(loops, 0x6B7930, back, sizeof back)),
            "hook of 0x006B7930: the instruction at +5 (75 FB) lies past the copied instructions "
            "and branches back into the bytes the patch overwrites");

  // An undecodable instruction shows the bytes there are, at most six.
  const uint8_t undefined[] = {0x55, 0x0F, 0x04, 0x8B, 0xEC, 0xC3, 0xCC, 0xCC, 0xCC};
  const TrampolineResult bad = BuildTrampoline(undefined, sizeof undefined, 0x1000, 0x2000, &t);
  EXPECT_EQ(Describe(Refused(bad, 0x1000, undefined, 3)),
            "hook of 0x00001000: the instruction at +1 (0F 04) cannot be decoded, or the "
            "readable bytes end in it");
}

TEST(HookError, NamesTheFailedCallAndItsCode) {
  EXPECT_EQ(Describe(FailedCall(SystemCall::kVirtualProtect, 0x00DE0000, 87, 0x00DE0004)),
            "hook of 0x00DE0004: VirtualProtect of 0x00DE0000 failed with error 87");
  EXPECT_EQ(Describe(FailedCall(SystemCall::kVirtualAlloc, 0, 8, 0)),
            "VirtualAlloc of 0x00000000 failed with error 8");
  EXPECT_EQ(Describe(Fail(HookErrorKind::kOverlappingTarget, 0x617C02)),
            "hook of 0x00617C02: its patch overlaps another hook's in the same transaction");
}

TEST(HookError, ShortBuffersAreCutAndTerminated) {
  const HookError error = FailedCall(SystemCall::kVirtualProtect, 0x00DE0000, 87, 0x00DE0004);
  char text[12];
  std::memset(text, 'X', sizeof text);
  DescribeHookError(error, text, 10);
  EXPECT_STREQ(text, "hook of 0");
  EXPECT_EQ(text[10], 'X');
  DescribeHookError(error, text, 1);
  EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace tarvesk::detours
