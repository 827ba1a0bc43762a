#include "x86_decoder.h"

#include "x86_opcode_tables.h"

namespace tarvesk::detours {
namespace {

bool IsLegacyPrefix(uint8_t byte) { return kOneByteMap[byte] == kPrefix; }

// Bytes of displacement (and SIB) that follow a ModRM byte in memory form.
struct Addressing {
  uint8_t sib_size;
  uint8_t displacement_size;
};

Addressing AddressingOf(uint8_t modrm, bool address16, const uint8_t* sib) {
  const uint8_t mod = modrm >> 6;
  const uint8_t rm = modrm & 7;
  if (mod == 3) return {0, 0};
  if (address16) {
    if (mod == 0) return {0, static_cast<uint8_t>(rm == 6 ? 2 : 0)};
    return {0, static_cast<uint8_t>(mod == 1 ? 1 : 2)};
  }
  const uint8_t sib_size = rm == 4 ? 1 : 0;
  if (mod == 1) return {sib_size, 1};
  if (mod == 2) return {sib_size, 4};
  if (rm == 5) return {0, 4};
  if (rm == 4 && sib != nullptr && (*sib & 7) == 5) return {1, 4};  // [index*s + disp32]
  return {sib_size, 0};
}

}  // namespace

namespace {

DecodeStatus DecodeWithin15(const uint8_t* code, size_t available, Instruction* out) {
  Instruction insn{};
  size_t at = 0;

  // Legacy prefixes, any number, any order. Of F2/F3 the last one selects SSE4a forms.
  uint8_t last_repeat = 0;
  while (at < available && IsLegacyPrefix(code[at])) {
    const uint8_t prefix = code[at];
    if (prefix == 0x66) insn.operand_size_prefix = true;
    if (prefix == 0x67) insn.address_size_prefix = true;
    if (prefix == 0xF2 || prefix == 0xF3) last_repeat = prefix;
    ++at;
  }
  if (at == kMaxInstructionLength) return DecodeStatus::kInvalid;
  if (at == available) return DecodeStatus::kTruncated;
  insn.prefix_length = static_cast<uint8_t>(at);

  insn.map = OpcodeMapId::kOneByte;
  uint8_t opcode = code[at++];
  OpcodeShape shape = kOneByteMap[opcode];
  if (shape == kEscape0F) {
    if (at == available) return DecodeStatus::kTruncated;
    opcode = code[at++];
    insn.map = OpcodeMapId::k0F;
    shape = kTwoByteMap[opcode];
    if (shape == kEscape38 || shape == kEscape3A) {
      if (at == available) return DecodeStatus::kTruncated;
      insn.map = shape == kEscape38 ? OpcodeMapId::k0F38 : OpcodeMapId::k0F3A;
      shape = shape == kEscape38 ? kModrm : kModrmImm8;
      opcode = code[at++];
    }
  }
  insn.opcode = opcode;
  insn.opcode_length = static_cast<uint8_t>(at - insn.prefix_length);
  if (shape == kInvalid) return DecodeStatus::kInvalid;

  const uint8_t operand_bytes = insn.operand_size_prefix ? 2 : 4;
  uint8_t immediate = 0;
  bool has_modrm = false;
  // One line per shape, as the opcode maps list them.
  // clang-format off
  switch (shape) {
    case kModrm: case kGroup3: case kModrmReg: case kLesVex: case kBoundEvex: case kPopXop:
    case kSse4aVmx:
      has_modrm = true;
      break;
    case kModrmImm8: case k3dNow: has_modrm = true; immediate = 1; break;
    case kModrmImmz: has_modrm = true; immediate = operand_bytes; break;
    case kImm8: immediate = 1; break;
    case kImm16: immediate = 2; break;
    case kImmz: immediate = operand_bytes; break;
    case kEnter: immediate = 3; break;
    case kMoffs: immediate = insn.address_size_prefix ? 2 : 4; break;
    case kFarPointer: immediate = static_cast<uint8_t>(operand_bytes + 2); break;
    case kRel8: insn.relative_size = 1; break;
    case kRelz: insn.relative_size = operand_bytes; break;
    default: break;  // kNone; prefixes and escapes were consumed above
  }
  // clang-format on

  if (has_modrm) {
    if (at == available) return DecodeStatus::kTruncated;
    const uint8_t modrm = code[at++];
    insn.has_modrm = true;
    insn.modrm = modrm;
    const uint8_t mod = modrm >> 6;
    const uint8_t reg = (modrm >> 3) & 7;
    // In 32-bit code C4/C5/62 with a register form are the VEX/EVEX escapes, and 8F with
    // ModRM.reg bits 1:0 set is XOP; this decoder handles the legacy encodings only.
    if ((shape == kLesVex || shape == kBoundEvex) && mod == 3) return DecodeStatus::kInvalid;
    if (shape == kPopXop && reg != 0) return DecodeStatus::kInvalid;
    if (insn.map == OpcodeMapId::kOneByte && opcode == 0xC7 && modrm == 0xF8) {
      // XBEGIN: its operand is the relative address of the abort handler, not an immediate.
      immediate -= operand_bytes;
      insn.relative_size = operand_bytes;
    }
    if (shape == kGroup3 && reg < 2) {
      immediate += opcode == 0xF6 ? 1 : operand_bytes;
    }
    if (shape == kSse4aVmx) {
      // EXTRQ (66 0F 78 /0 ib ib) and INSERTQ (F2 0F 78 ib ib); without F2/F3/66 it is VMREAD.
      if (last_repeat == 0xF2 || (last_repeat == 0 && insn.operand_size_prefix))
        immediate += 2;
      else if (last_repeat == 0xF3)
        return DecodeStatus::kInvalid;
    }
    if (shape != kModrmReg) {
      const bool needs_sib = !insn.address_size_prefix && mod != 3 && (modrm & 7) == 4;
      if (needs_sib && at == available) return DecodeStatus::kTruncated;
      const Addressing addressing =
          AddressingOf(modrm, insn.address_size_prefix, needs_sib ? &code[at] : nullptr);
      at += addressing.sib_size;
      insn.displacement_size = addressing.displacement_size;
    }
  }

  insn.immediate_size = static_cast<uint8_t>(immediate + insn.relative_size);
  const size_t length = at + insn.displacement_size + insn.immediate_size;
  if (length > kMaxInstructionLength) return DecodeStatus::kInvalid;
  if (length > available) return DecodeStatus::kTruncated;
  insn.length = static_cast<uint8_t>(length);
  *out = insn;
  return DecodeStatus::kOk;
}

}  // namespace

DecodeStatus DecodeInstruction(const uint8_t* code, size_t available, Instruction* out) {
  if (available < kMaxInstructionLength) return DecodeWithin15(code, available, out);
  // With 15 bytes at hand, running out of them means the instruction would be too long.
  const DecodeStatus status = DecodeWithin15(code, kMaxInstructionLength, out);
  return status == DecodeStatus::kTruncated ? DecodeStatus::kInvalid : status;
}

}  // namespace tarvesk::detours
