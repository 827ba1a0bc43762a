// The trampoline builder on byte strings: which instructions it copies, how it relocates the
// relative ones, and what it refuses. Running the result is the Wine test's job.
#include "trampoline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarvesk::detours {
namespace {

constexpr uint32_t kSource = 0x00617C00;
constexpr uint32_t kTrampoline = 0x10030040;

int32_t Rel32At(const Trampoline& t, size_t offset) {
  int32_t value;
  std::memcpy(&value, t.code + offset, sizeof value);
  return value;
}

// The absolute target of the rel32 that ends at `end` in the trampoline.
uint32_t TargetOfRel32EndingAt(const Trampoline& t, size_t end) {
  return kTrampoline + static_cast<uint32_t>(end) + static_cast<uint32_t>(Rel32At(t, end - 4));
}

// The routine is followed by `after` (by default int3 padding) up to the bytes the builder reads.
TrampolineResult BuildResult(std::vector<uint8_t> source, Trampoline* t, uint8_t after = 0xCC) {
  source.resize(source.size() + 20, after);
  return BuildTrampoline(source.data(), source.size(), kSource, kTrampoline, t);
}

TrampolineStatus Build(std::vector<uint8_t> source, Trampoline* t) {
  return BuildResult(std::move(source), t).status;
}

std::vector<uint8_t> Code(const Trampoline& t, size_t from, size_t to) {
  return std::vector<uint8_t>(t.code + from, t.code + to);
}

// Every trampoline ends in a jmp back to the first instruction it did not copy.
void ExpectJumpBack(const Trampoline& t) {
  ASSERT_GE(t.size, 5);
  EXPECT_EQ(t.code[t.size - 5], 0xE9);
  EXPECT_EQ(TargetOfRel32EndingAt(t, t.size), kSource + t.source_length);
}

TEST(Trampoline, CopiesWholeInstructionsUntilFiveBytes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> source;
    uint8_t copied;
    bool falls_through = true;  // false: the copy ends in a ret or jmp and needs no jump back
  };
  for (const Case& c : std::initializer_list<Case>{
           {"push ebp; mov ebp, esp; sub esp, 10h", {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10}, 6},
           {"push -1; push imm32 (SEH frame)", {0x6A, 0xFF, 0x68, 0x78, 0x56, 0x34, 0x12}, 7},
           {"push esi; mov esi, ecx; mov eax, [esi+8]", {0x56, 0x8B, 0xF1, 0x8B, 0x46, 0x08}, 6},
           {"mov eax, fs:[0] covers 5 alone", {0x64, 0xA1, 0, 0, 0, 0, 0x50}, 6},
           {"five one-byte pushes", {0x50, 0x51, 0x52, 0x53, 0x56, 0x57}, 5},
           {"ret imm16 ending at 5 bytes", {0x33, 0xC0, 0xC2, 0x04, 0x00}, 5, false},
           {"jmp [import] ending past 5 bytes", {0xFF, 0x25, 0x00, 0x10, 0x9B, 0x00}, 6, false},
           {"jmp far ptr16:32", {0xEA, 0x00, 0x10, 0x40, 0x00, 0x1B, 0x00}, 7, false},
       }) {
    Trampoline t;
    ASSERT_EQ(Build(c.source, &t), TrampolineStatus::kOk) << c.what;
    EXPECT_EQ(t.source_length, c.copied) << c.what;
    EXPECT_EQ(Code(t, 0, c.copied),
              std::vector<uint8_t>(c.source.begin(), c.source.begin() + c.copied))
        << c.what;
    EXPECT_EQ(t.size, c.copied + (c.falls_through ? 5 : 0)) << c.what;
    if (c.falls_through) ExpectJumpBack(t);
  }
}

// A ret or jmp that ends the routine before byte 5 may be hooked when only padding follows it
// up to byte 5: the patch then overwrites nothing anyone runs.
TEST(Trampoline, TakesARoutineThatEndsEarlyBeforePadding) {
  struct Case {
    const char* what;
    std::vector<uint8_t> source;  // the routine up to byte 5, padding included
    uint8_t copied;
    std::vector<uint8_t> code;  // the trampoline, rel32 bytes of a widened jmp left out
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ret", {0xC3, 0xCC, 0xCC, 0xCC, 0xCC}, 1, {0xC3}},
           {"xor eax, eax; ret; nop padding",
            {0x33, 0xC0, 0xC3, 0x90, 0x90},
            3,
            {0x33, 0xC0, 0xC3}},
           {"ret 4 before mixed padding", {0xC2, 0x04, 0x00, 0x90, 0xCC}, 3, {0xC2, 0x04, 0x00}},
           {"retf", {0xCB, 0xCC, 0xCC, 0xCC, 0xCC}, 1, {0xCB}},
           {"jmp eax", {0xFF, 0xE0, 0xCC, 0xCC, 0xCC}, 2, {0xFF, 0xE0}},
           {"jmp [eax+4]", {0xFF, 0x60, 0x04, 0xCC, 0xCC}, 3, {0xFF, 0x60, 0x04}},
           {"jmp +6 over padding", {0xEB, 0x06, 0xCC, 0xCC, 0xCC}, 2, {0xE9}},
           {"ud2 before padding", {0x0F, 0x0B, 0xCC, 0xCC, 0xCC}, 2, {0x0F, 0x0B}},
           {"int 29h (fast fail) before padding", {0xCD, 0x29, 0xCC, 0xCC, 0xCC}, 2, {0xCD, 0x29}},
           {"ud1 eax, eax before padding", {0x0F, 0xB9, 0xC0, 0xCC, 0xCC}, 3, {0x0F, 0xB9, 0xC0}},
           {"ud0 eax, eax before padding", {0x0F, 0xFF, 0xC0, 0xCC, 0xCC}, 3, {0x0F, 0xFF, 0xC0}},
       }) {
    Trampoline t;
    ASSERT_EQ(Build(c.source, &t), TrampolineStatus::kOk) << c.what;
    EXPECT_EQ(t.source_length, c.copied) << c.what;
    EXPECT_EQ(Code(t, 0, c.code.size()), c.code) << c.what;
    // No jump back: it would lead into the patch.
    EXPECT_EQ(t.size, c.code[0] == 0xE9 ? 5 : c.code.size()) << c.what;
  }
  // The widened jmp still reaches the body past the padding.
  Trampoline t;
  ASSERT_EQ(Build({0xEB, 0x06, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}, &t), TrampolineStatus::kOk);
  EXPECT_EQ(TargetOfRel32EndingAt(t, 5), kSource + 8);
}

TEST(Trampoline, WidensShortJccAtTheStart) {
  // jz +10h; push ebp; mov ebp, esp
  Trampoline t;
  ASSERT_EQ(Build({0x74, 0x10, 0x55, 0x8B, 0xEC}, &t), TrampolineStatus::kOk);
  EXPECT_EQ(t.source_length, 5);
  EXPECT_EQ(Code(t, 0, 2), (std::vector<uint8_t>{0x0F, 0x84}));
  EXPECT_EQ(TargetOfRel32EndingAt(t, 6), kSource + 2 + 0x10);
  EXPECT_EQ(Code(t, 6, 9), (std::vector<uint8_t>{0x55, 0x8B, 0xEC}));
  EXPECT_EQ(t.size, 9 + 5);
  ExpectJumpBack(t);
}

TEST(Trampoline, WidensShortJmpBackwards) {
  // jmp -7 into the bytes before the routine, then padding
  Trampoline t;
  ASSERT_EQ(Build({0xEB, 0xF9, 0xCC, 0xCC, 0xCC}, &t), TrampolineStatus::kOk);
  EXPECT_EQ(t.code[0], 0xE9);
  EXPECT_EQ(TargetOfRel32EndingAt(t, 5), kSource + 2 - 7);
  EXPECT_EQ(t.size, 5);
}

TEST(Trampoline, RetargetsRel32Branches) {
  {
    // call rel32 first
    Trampoline t;
    ASSERT_EQ(Build({0xE8, 0x00, 0x01, 0x00, 0x00}, &t), TrampolineStatus::kOk);
    EXPECT_EQ(t.code[0], 0xE8);
    EXPECT_EQ(TargetOfRel32EndingAt(t, 5), kSource + 5 + 0x100);
    ExpectJumpBack(t);
  }
  {
    // push ebp; mov ebp, esp; call rel32: the first 5 bytes end inside the call
    Trampoline t;
    ASSERT_EQ(Build({0x55, 0x8B, 0xEC, 0xE8, 0xF0, 0xFF, 0xFF, 0xFF}, &t), TrampolineStatus::kOk);
    EXPECT_EQ(t.source_length, 8);
    EXPECT_EQ(Code(t, 0, 4), (std::vector<uint8_t>{0x55, 0x8B, 0xEC, 0xE8}));
    EXPECT_EQ(TargetOfRel32EndingAt(t, 8), kSource + 8 - 0x10);
    ExpectJumpBack(t);
  }
  {
    // jnz rel32, with a branch-hint prefix that must stay in front of it
    Trampoline t;
    ASSERT_EQ(Build({0x3E, 0x0F, 0x85, 0x00, 0x02, 0x00, 0x00}, &t), TrampolineStatus::kOk);
    EXPECT_EQ(Code(t, 0, 3), (std::vector<uint8_t>{0x3E, 0x0F, 0x85}));
    EXPECT_EQ(TargetOfRel32EndingAt(t, 7), kSource + 7 + 0x200);
    ExpectJumpBack(t);
  }
}

TEST(Trampoline, RelocatedOffsetsWrapAroundTheAddressSpace) {
  // A trampoline above the routine's target: the offset is negative and wraps modulo 2^32.
  const uint8_t source[] = {0xE9, 0x00, 0x00, 0x00, 0x00, 0xCC, 0xCC};
  Trampoline t;
  ASSERT_EQ(BuildTrampoline(source, sizeof source, 0x00001000, 0xFFFF0000, &t).status,
            TrampolineStatus::kOk);
  int32_t rel;
  std::memcpy(&rel, t.code + 1, sizeof rel);
  EXPECT_EQ(0xFFFF0000u + 5u + static_cast<uint32_t>(rel), 0x00001005u);
}

TEST(Trampoline, BranchesInsideTheCopyFollowTheirTargets) {
  {
    // jnz +2 over xor eax, eax to push ebp: all three are copied, and the widened jnz must
    // land on the copied push, not on the original bytes under the patch.
    Trampoline t;
    ASSERT_EQ(Build({0x75, 0x02, 0x31, 0xC0, 0x55, 0x8B, 0xEC}, &t), TrampolineStatus::kOk);
    EXPECT_EQ(t.source_length, 5);
    EXPECT_EQ(Code(t, 0, 2), (std::vector<uint8_t>{0x0F, 0x85}));
    EXPECT_EQ(TargetOfRel32EndingAt(t, 6), kTrampoline + 8);
    EXPECT_EQ(Code(t, 6, 9), (std::vector<uint8_t>{0x31, 0xC0, 0x55}));
    ExpectJumpBack(t);
  }
  {
    // jz +0; inc eax; loop -3 (back to inc eax): the loop stays rel8 with the new distance.
    Trampoline t;
    ASSERT_EQ(Build({0x74, 0x00, 0x40, 0xE2, 0xFD}, &t), TrampolineStatus::kOk);
    EXPECT_EQ(TargetOfRel32EndingAt(t, 6), kTrampoline + 6);
    EXPECT_EQ(Code(t, 6, 9), (std::vector<uint8_t>{0x40, 0xE2, 0xFD}));
    ExpectJumpBack(t);
  }
}

TEST(Trampoline, RefusesWhatItCannotMove) {
  struct Case {
    const char* what;
    std::vector<uint8_t> source;  // followed by push ebp, so no padding unless given here
    TrampolineStatus status;
    uint8_t instruction_offset;  // of the instruction that was refused
  };
  constexpr auto kTooShort = TrampolineStatus::kRoutineTooShort;
  constexpr auto kUnrelocatable = TrampolineStatus::kUnrelocatableBranch;
  constexpr auto kIntoInstruction = TrampolineStatus::kBranchIntoInstruction;
  for (const Case& c : std::initializer_list<Case>{
           {"ret at once", {0xC3}, kTooShort, 0},
           {"xor eax, eax; ret", {0x33, 0xC0, 0xC3}, kTooShort, 2},
           {"ret 4 ending at 3 bytes", {0xC2, 0x04, 0x00}, kTooShort, 0},
           {"ret, padding, then code", {0xC3, 0xCC, 0xCC}, kTooShort, 0},
           {"jmp eax", {0xFF, 0xE0}, kTooShort, 0},
           {"jmp [eax+4]", {0xFF, 0x60, 0x04}, kTooShort, 0},
           {"jmp far [eax] (FF /5)", {0xFF, 0x28}, kTooShort, 0},
           // Nothing comes back from these either; the next routine may start right after.
           {"ud2, then the next routine", {0x0F, 0x0B, 0x55, 0x8B, 0xEC}, kTooShort, 0},
           {"int 29h, then the next routine", {0xCD, 0x29, 0x55, 0x8B, 0xEC}, kTooShort, 0},
           {"ud1 eax, [eax+2] (a clang trap), then the next routine",
            {0x0F, 0xB9, 0x40, 0x02, 0x55},
            kTooShort,
            0},
           {"ud0 eax, eax, then the next routine", {0x0F, 0xFF, 0xC0, 0x55, 0x8B}, kTooShort, 0},
           {"hlt, then the next routine", {0xF4, 0x55, 0x8B, 0xEC, 0x5D}, kTooShort, 0},
           {"iret, then the next routine", {0xCF, 0x55, 0x8B, 0xEC, 0x5D}, kTooShort, 0},
           // A routine that starts at A+2, right after the jmp.
           {"jmp +6, then the next routine", {0xEB, 0x06}, kTooShort, 0},
           // MSVC: the loop below branches back to byte 4, right after the jmp.
           {"xor eax, eax; jmp +0Ch; test cl, 1",
            {0x33, 0xC0, 0xEB, 0x0C, 0xF6, 0xC1, 0x01},
            kTooShort,
            2},
           {"jmp +1 over int3 into the copy",
            {0xEB, 0x01, 0xCC, 0x8B, 0x44, 0x24, 0x04},
            kTooShort,
            0},
           {"16-bit jmp rel16 before padding", {0x66, 0xE9, 0x00, 0x01, 0xCC}, kUnrelocatable, 0},
           {"loop leaving the copy", {0xE2, 0x10, 0x55, 0x8B, 0xEC}, kUnrelocatable, 0},
           {"loopz leaving the copy", {0x55, 0xE1, 0xF0, 0x8B, 0xEC}, kUnrelocatable, 1},
           {"loopnz leaving the copy", {0xE0, 0x40, 0x55, 0x8B, 0xEC}, kUnrelocatable, 0},
           {"jecxz leaving the copy", {0xE3, 0x08, 0x55, 0x8B, 0xEC}, kUnrelocatable, 0},
           {"16-bit jmp rel8 before padding", {0x66, 0xEB, 0x02, 0xCC, 0xCC}, kUnrelocatable, 0},
           {"xbegin", {0xC7, 0xF8, 0x00, 0x01, 0x00, 0x00}, kUnrelocatable, 0},
           {"jz into the middle of a copied mov",
            {0x74, 0x01, 0xB8, 0x55, 0x8B, 0xEC, 0x00},
            kIntoInstruction,
            0},
           {"jz into the padding the patch overwrites",
            {0x74, 0x02, 0xC3, 0xCC, 0xCC},
            kIntoInstruction,
            0},
           {"undefined opcode", {0x55, 0x0F, 0x04, 0x8B, 0xEC}, TrampolineStatus::kUndecodable, 1},
       }) {
    Trampoline t;
    const TrampolineResult result = BuildResult(c.source, &t, 0x55);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.instruction_offset, c.instruction_offset) << c.what;
  }
}

// After the patch, the routine's first bytes are a jmp to the detour: code further on that
// branches back into them would run the detour without a call, or the middle of the jmp.
TEST(Trampoline, RefusesALaterBranchBackIntoThePatch) {
  struct Case {
    const char* what;
    std::vector<uint8_t> source;  // followed by int3 padding
    uint8_t branch_offset;        // of the branch back, 0 when the routine must be hooked
  };
  for (const Case& c : std::initializer_list<Case>{
           // xor eax, eax; L: add eax, ecx; dec ecx; jnz L; ret
           {"jnz back to byte 2", {0x33, 0xC0, 0x03, 0xC1, 0x49, 0x75, 0xFB, 0xC3}, 5},
           // L: add eax, ecx; sub ecx, 1; jnz L; ret — a jmp to byte 0 is no call
           {"jnz back to byte 0", {0x03, 0xC1, 0x83, 0xE9, 0x01, 0x75, 0xF9, 0xC3}, 5},
           // push ebp; mov ebp, esp; push edi; mov edi, [ebp+8]; pop edi; pop ebp; jmp 0: a tail
           // call of itself (GCC writes them), refused like a loop whose head is byte 0
           {"jmp back to byte 0",
            {0x55, 0x8B, 0xEC, 0x57, 0x8B, 0x7D, 0x08, 0x5F, 0x5D, 0xEB, 0xF5},
            9},
           // xor eax, eax; L: add eax, ecx; nop; loop L; ret
           {"loop back to byte 2", {0x33, 0xC0, 0x03, 0xC1, 0x90, 0xE2, 0xFB, 0xC3}, 5},
           // push ebp; mov ebp, esp; mov eax, [ebp+8]; jmp 1
           {"jmp rel32 back to byte 1",
            {0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0xE9, 0xF6, 0xFF, 0xFF, 0xFF},
            6},
           // push ebp; mov ebp, esp; sub esp, 10h; call 3; leave; ret
           {"call into byte 3",
            {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0xE8, 0xF8, 0xFF, 0xFF, 0xFF, 0xC9, 0xC3},
            6},
           // xor eax, eax; mov ecx, [esp+4]; jnz rel32 5: the copy is 6 bytes, byte 5 is in it
           {"jnz rel32 into the last copied byte",
            {0x33, 0xC0, 0x8B, 0x4C, 0x24, 0x04, 0x0F, 0x85, 0xF9, 0xFF, 0xFF, 0xFF, 0xC3},
            6},
           // xor eax, eax; L: add eax, ecx; dec ecx; jnz M; ret; M: jmp L
           {"past a ret that a later jnz jumps over",
            {0x33, 0xC0, 0x03, 0xC1, 0x49, 0x75, 0x01, 0xC3, 0xEB, 0xF8},
            8},
           // jz M; xor eax, eax; inc eax; ret; M: add eax, ecx; jnz 2
           {"past a ret that the copied jz jumps over",
            {0x74, 0x04, 0x33, 0xC0, 0x40, 0xC3, 0x03, 0xC1, 0x75, 0xF8, 0xC3},
            8},
           // xor eax, eax; mov ecx, [esp+4]; L: add eax, ecx; dec ecx; jg L; ret
           {"loop head just past the copy",
            {0x33, 0xC0, 0x8B, 0x4C, 0x24, 0x04, 0x03, 0xC1, 0x49, 0x7F, 0xFB, 0xC3},
            0},
           // push ebp; mov ebp, esp; mov eax, [ebp+8]; call 0; pop ebp; ret
           {"call of byte 0: the routine calls itself",
            {0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0xE8, 0xF5, 0xFF, 0xFF, 0xFF, 0x5D, 0xC3},
            0},
           // xor eax, eax; inc eax x3; ret; then a jnz to byte 0 of whatever follows
           {"a branch after the ret is another routine's",
            {0x33, 0xC0, 0x40, 0x40, 0x40, 0xC3, 0x75, 0xF8},
            0},
           // xor eax, eax; inc eax x3; call +100h (never returns); int3; jnz 0
           {"int3 padding ends the routine",
            {0x33, 0xC0, 0x40, 0x40, 0x40, 0xE8, 0x00, 0x01, 0x00, 0x00, 0xCC, 0x75, 0xF3},
            0},
           {"the scan stops at an undecodable byte",
            {0x33, 0xC0, 0x40, 0x40, 0x40, 0x0F, 0x04, 0x75, 0xF7},
            0},
       }) {
    Trampoline t;
    const TrampolineResult result = BuildResult(c.source, &t);
    if (c.branch_offset == 0) {
      EXPECT_EQ(result.status, TrampolineStatus::kOk) << c.what;
    } else {
      EXPECT_EQ(result.status, TrampolineStatus::kBranchIntoPatch) << c.what;
      EXPECT_EQ(result.instruction_offset, c.branch_offset) << c.what;
    }
  }
}

TEST(Trampoline, RefusesARoutineWhoseBytesEnd) {
  const uint8_t source[] = {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10};
  Trampoline t;
  EXPECT_EQ(BuildTrampoline(source, 4, kSource, kTrampoline, &t).status,
            TrampolineStatus::kUndecodable);
  EXPECT_EQ(BuildTrampoline(source, 5, kSource, kTrampoline, &t).status,
            TrampolineStatus::kUndecodable);
  EXPECT_EQ(BuildTrampoline(source, 6, kSource, kTrampoline, &t).status, TrampolineStatus::kOk);
  // A ret whose padding runs out before byte 5 cannot be patched either.
  const uint8_t ret[] = {0xC3, 0xCC, 0xCC};
  EXPECT_EQ(BuildTrampoline(ret, sizeof ret, kSource, kTrampoline, &t).status,
            TrampolineStatus::kUndecodable);
}

TEST(Trampoline, TheWorstCaseFitsTheTrampoline) {
  // Short jccs grow the most (2 bytes to 6); with prefixes and a long last instruction the
  // copy is as large as it gets.
  const std::vector<uint8_t> source = {0x74, 0x00, 0x75, 0x00, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E,
                                       0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x72, 0x00};
  Trampoline t;
  ASSERT_EQ(Build(source, &t), TrampolineStatus::kOk);
  EXPECT_EQ(t.source_length, source.size());
  EXPECT_EQ(t.size, 6 + 6 + 13 + 6 + 5);
  EXPECT_LE(t.size, kMaxTrampolineSize);
  ExpectJumpBack(t);
}

TEST(Trampoline, JumpPatch) {
  uint8_t patch[kJumpPatchSize];
  BuildJumpPatch(0x617C00, 0x10001230, patch);
  EXPECT_EQ(patch[0], 0xE9);
  int32_t rel;
  std::memcpy(&rel, patch + 1, sizeof rel);
  EXPECT_EQ(0x617C00u + 5u + static_cast<uint32_t>(rel), 0x10001230u);
}

}  // namespace
}  // namespace tarvesk::detours
