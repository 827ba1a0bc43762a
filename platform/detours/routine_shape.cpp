#include "routine_shape.h"

#include <cstring>

namespace tarvesk::detours {
namespace {

int32_t ReadRelative(const uint8_t* at, uint8_t size) {
  if (size == 1) return static_cast<int8_t>(at[0]);
  if (size == 2) return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return static_cast<int32_t>(value);
}

bool IsCall(const Instruction& insn) {
  return insn.map == OpcodeMapId::kOneByte && insn.opcode == 0xE8;
}

}  // namespace

bool EndsRoutine(const Instruction& insn, const uint8_t* bytes) {
  if (insn.map == OpcodeMapId::k0F) {
    return insn.opcode == 0x0B || insn.opcode == 0xB9 || insn.opcode == 0xFF;  // ud2, ud1, ud0
  }
  if (insn.map != OpcodeMapId::kOneByte) return false;
  switch (insn.opcode) {
    case 0xC3:  // ret
    case 0xC2:  // ret imm16
    case 0xCB:  // retf
    case 0xCA:  // retf imm16
    case 0xEB:  // jmp rel8
    case 0xE9:  // jmp rel32
    case 0xEA:  // jmp ptr16:32
    case 0xF4:  // hlt
    case 0xCF:  // iret
      return true;
    case 0xCD:  // int imm8: only the fast-fail vector never comes back
      return bytes[insn.length - 1] == 0x29;
    case 0xFF: {
      const uint8_t reg = (insn.modrm >> 3) & 7;
      return reg == 4 || reg == 5;  // jmp r/m, jmp far m16:32
    }
    default:
      return false;
  }
}

uint32_t BranchTarget(const Instruction& insn, const uint8_t* bytes, uint32_t address) {
  const uint32_t end = address + insn.length;
  const uint32_t target = end + static_cast<uint32_t>(ReadRelative(
                                    bytes + insn.length - insn.relative_size, insn.relative_size));
  return insn.operand_size_prefix ? target & 0xFFFF : target;
}

BackEdge FindBranchIntoPatch(const uint8_t* source, size_t available, uint32_t address,
                             size_t copied_length, size_t patched) {
  const size_t limit = available < kMaxScannedBytes ? available : kMaxScannedBytes;
  // The routine goes on at least up to the furthest forward target seen so far: code there is
  // the routine's own, even past a ret or jmp.
  size_t reach = 0;
  for (size_t at = 0; at < limit;) {
    Instruction insn;
    if (DecodeInstruction(source + at, limit - at, &insn) != DecodeStatus::kOk) break;
    const size_t end = at + insn.length;
    if (insn.relative_size != 0) {
      // Offsets before the routine wrap to large values, beyond every limit.
      const size_t target = BranchTarget(insn, source + at, address + at) - address;
      const bool lands_in_patch = target < patched && !(IsCall(insn) && target == 0);
      if (at >= copied_length && lands_in_patch) return {true, static_cast<uint8_t>(at)};
      if (target < limit && target > reach) reach = target;
    }
    const bool stops = EndsRoutine(insn, source + at) || source[at] == 0xCC;
    if (stops && reach < end) break;
    at = end;
  }
  return {false, 0};
}

}  // namespace tarvesk::detours
