#include "trampoline.h"

#include <cstring>

#include "routine_shape.h"
#include "x86_decoder.h"

namespace tarvesk::detours {
namespace {

// Enough for 5 bytes of one-byte instructions.
constexpr size_t kMaxCopied = kJumpPatchSize;
// Widening grows an instruction by at most 4 bytes (7x rel8 to 0F 8x rel32).
static_assert(kMaxStolenBytes + 4 * kMaxCopied + kJumpPatchSize <= kMaxTrampolineSize);

enum class Relocation : uint8_t {
  kVerbatim,      // no relative operand: the same bytes work anywhere
  kRel32,         // E8/E9/0F 8x: same form, new offset
  kWidenJmp,      // EB rel8 -> E9 rel32
  kWidenJcc,      // 7x rel8 -> 0F 8x rel32
  kInternalRel8,  // loop/jecxz to a copied instruction: same form, new offset
};

struct CopiedInstruction {
  Instruction insn;
  uint8_t source_offset;
  uint8_t new_offset;
  uint8_t new_size;
  Relocation relocation;
  uint32_t target;       // absolute target of a relative operand
  bool target_internal;  // the target is one of the copied instructions
  uint8_t target_index;
};

void WriteRel32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// int3 and nop: the padding compilers put between routines, which nothing runs or jumps into.
bool IsFiller(uint8_t byte) { return byte == 0xCC || byte == 0x90; }

TrampolineResult Refuse(TrampolineStatus status, size_t offset) {
  return {status, static_cast<uint8_t>(offset)};
}

}  // namespace

TrampolineResult BuildTrampoline(const uint8_t* source, size_t available, uint32_t source_address,
                                 uint32_t trampoline_address, Trampoline* out) {
  CopiedInstruction copied[kMaxCopied];
  size_t count = 0;
  size_t offset = 0;
  bool ends_routine = false;
  while (offset < kJumpPatchSize && !ends_routine) {
    CopiedInstruction& c = copied[count];
    c = CopiedInstruction{};
    if (DecodeInstruction(source + offset, available - offset, &c.insn) != DecodeStatus::kOk) {
      return Refuse(TrampolineStatus::kUndecodable, offset);
    }
    c.source_offset = static_cast<uint8_t>(offset);
    offset += c.insn.length;
    ends_routine = EndsRoutine(c.insn, source + c.source_offset);
    ++count;
  }
  const size_t source_length = offset;
  // A ret, jmp or the like before byte 5: the patch overwrites what follows it. Compilers place
  // routines back to back, or branch to just after such a jmp, so only padding may be overwritten.
  if (source_length < kJumpPatchSize) {
    if (available < kJumpPatchSize) return Refuse(TrampolineStatus::kUndecodable, source_length);
    for (size_t at = source_length; at < kJumpPatchSize; ++at) {
      if (!IsFiller(source[at])) {
        return Refuse(TrampolineStatus::kRoutineTooShort, copied[count - 1].source_offset);
      }
    }
  }
  // Bytes the patch overwrites; a branch may land in them only on a copied instruction.
  const size_t covered = source_length < kJumpPatchSize ? kJumpPatchSize : source_length;

  // Classify the relative operands and find which targets stay inside the copied bytes.
  for (size_t i = 0; i < count; ++i) {
    CopiedInstruction& c = copied[i];
    const Instruction& insn = c.insn;
    if (insn.relative_size == 0) continue;
    // A 16-bit offset truncates EIP to 16 bits; no relocated form keeps that meaning.
    if (insn.operand_size_prefix)
      return Refuse(TrampolineStatus::kUnrelocatableBranch, c.source_offset);
    c.target = BranchTarget(insn, source + c.source_offset, source_address + c.source_offset);
    const uint32_t target_offset = c.target - source_address;
    if (target_offset < covered) {
      bool found = false;
      for (size_t j = 0; j < count; ++j) {
        if (copied[j].source_offset == target_offset) {
          c.target_internal = true;
          c.target_index = static_cast<uint8_t>(j);
          found = true;
        }
      }
      if (!found) return Refuse(TrampolineStatus::kBranchIntoInstruction, c.source_offset);
    }
    const uint8_t op = insn.opcode;
    if (insn.map == OpcodeMapId::kOneByte && (op == 0xE8 || op == 0xE9)) {
      c.relocation = Relocation::kRel32;
    } else if (insn.map == OpcodeMapId::k0F && op >= 0x80 && op <= 0x8F) {
      c.relocation = Relocation::kRel32;
    } else if (insn.map == OpcodeMapId::kOneByte && op == 0xEB) {
      c.relocation = Relocation::kWidenJmp;
    } else if (insn.map == OpcodeMapId::kOneByte && op >= 0x70 && op <= 0x7F) {
      c.relocation = Relocation::kWidenJcc;
    } else if (insn.map == OpcodeMapId::kOneByte && op >= 0xE0 && op <= 0xE3 && c.target_internal) {
      c.relocation = Relocation::kInternalRel8;
    } else {
      // loop/jecxz out of the copy, XBEGIN
      return Refuse(TrampolineStatus::kUnrelocatableBranch, c.source_offset);
    }
  }

  // Code past the copy that branches back into the patched bytes would run into the jmp.
  const BackEdge back_edge =
      FindBranchIntoPatch(source, available, source_address, source_length, covered);
  if (back_edge.found) {
    return Refuse(TrampolineStatus::kBranchIntoPatch, back_edge.instruction_offset);
  }

  // Lay out the new instructions.
  size_t new_offset = 0;
  for (size_t i = 0; i < count; ++i) {
    CopiedInstruction& c = copied[i];
    c.new_offset = static_cast<uint8_t>(new_offset);
    switch (c.relocation) {
      case Relocation::kVerbatim:
      case Relocation::kRel32:
      case Relocation::kInternalRel8:
        c.new_size = c.insn.length;
        break;
      case Relocation::kWidenJmp:
        c.new_size = static_cast<uint8_t>(c.insn.prefix_length + 5);
        break;
      case Relocation::kWidenJcc:
        c.new_size = static_cast<uint8_t>(c.insn.prefix_length + 6);
        break;
    }
    new_offset += c.new_size;
  }

  Trampoline result{};
  for (size_t i = 0; i < count; ++i) {
    const CopiedInstruction& c = copied[i];
    const uint8_t* from = source + c.source_offset;
    uint8_t* to = result.code + c.new_offset;
    const uint32_t new_end = trampoline_address + c.new_offset + c.new_size;
    const uint32_t target =
        c.target_internal ? trampoline_address + copied[c.target_index].new_offset : c.target;
    switch (c.relocation) {
      case Relocation::kVerbatim:
        std::memcpy(to, from, c.insn.length);
        break;
      case Relocation::kRel32:
        std::memcpy(to, from, c.insn.length - 4u);
        WriteRel32(to + c.insn.length - 4, target - new_end);
        break;
      case Relocation::kWidenJmp:
        std::memcpy(to, from, c.insn.prefix_length);
        to[c.insn.prefix_length] = 0xE9;
        WriteRel32(to + c.insn.prefix_length + 1, target - new_end);
        break;
      case Relocation::kWidenJcc:
        std::memcpy(to, from, c.insn.prefix_length);
        to[c.insn.prefix_length] = 0x0F;
        to[c.insn.prefix_length + 1] = static_cast<uint8_t>(0x80 | (c.insn.opcode & 0x0F));
        WriteRel32(to + c.insn.prefix_length + 2, target - new_end);
        break;
      case Relocation::kInternalRel8: {
        const int32_t rel = static_cast<int32_t>(target - new_end);
        if (rel < -128 || rel > 127) {
          return Refuse(TrampolineStatus::kUnrelocatableBranch, c.source_offset);
        }
        std::memcpy(to, from, c.insn.length - 1u);
        to[c.insn.length - 1] = static_cast<uint8_t>(static_cast<int8_t>(rel));
        break;
      }
    }
  }
  // A copy that ends in a ret or jmp never reaches its end, so it needs no jump back (which,
  // after a ret followed by filler, would lead into the patch).
  size_t size = new_offset;
  if (!ends_routine) {
    BuildJumpPatch(trampoline_address + static_cast<uint32_t>(new_offset),
                   source_address + static_cast<uint32_t>(source_length), result.code + new_offset);
    size += kJumpPatchSize;
  }
  result.size = static_cast<uint8_t>(size);
  result.source_length = static_cast<uint8_t>(source_length);
  *out = result;
  return {TrampolineStatus::kOk, 0};
}

void BuildJumpPatch(uint32_t from, uint32_t to, uint8_t out[kJumpPatchSize]) {
  out[0] = 0xE9;
  WriteRel32(out + 1, to - (from + static_cast<uint32_t>(kJumpPatchSize)));
}

}  // namespace tarvesk::detours
