// Length decoder for x86-32 code: finds where one instruction ends, and what the trampoline
// builder must know about it (is it a relative branch, where is its offset). It checks only
// what changes the length; an instruction it accepts may still fault when run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvesk::detours {

inline constexpr size_t kMaxInstructionLength = 15;

enum class DecodeStatus {
  kOk,
  kTruncated,  // the bytes end before the instruction does
  kInvalid,    // not an instruction of the one-byte, 0F, 0F 38 or 0F 3A maps, or longer than 15
};

enum class OpcodeMapId : uint8_t { kOneByte, k0F, k0F38, k0F3A };

struct Instruction {
  uint8_t length;
  uint8_t prefix_length;  // bytes before the first opcode byte
  uint8_t opcode_length;  // 1 to 3 (0F, 0F 38 xx, 0F 3A xx)
  OpcodeMapId map;
  uint8_t opcode;  // the last opcode byte
  bool has_modrm;
  uint8_t modrm;
  uint8_t displacement_size;
  uint8_t immediate_size;    // all immediate bytes together, relative offsets included
  uint8_t relative_size;     // 0, or 1/2/4 when the instruction ends with a branch offset
  bool operand_size_prefix;  // 66
  bool address_size_prefix;  // 67
};

// Decodes the instruction at code[0]; `available` bytes are readable (more than 15 are never
// looked at). On kOk `*out` describes it; otherwise `*out` is unspecified.
DecodeStatus DecodeInstruction(const uint8_t* code, size_t available, Instruction* out);

}  // namespace tarvesk::detours
