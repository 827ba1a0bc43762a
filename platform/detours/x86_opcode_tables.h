// What follows each opcode byte in 32-bit code, for the one-byte map and the 0F map. The
// length of an x86 instruction depends only on these shapes, on the operand- and address-size
// prefixes, and on the ModRM byte; the tables are transcribed from the opcode maps of the
// Intel SDM (volume 2, appendix A) and the AMD APM (volume 3, appendix A).
#pragma once

#include <cstdint>

namespace tarvesk::detours {

enum OpcodeShape : uint8_t {
  kNone,        // nothing follows the opcode
  kModrm,       // ModRM, then SIB and displacement as it asks
  kModrmImm8,   // ModRM ... then an 8-bit immediate
  kModrmImmz,   // ModRM ... then a 16- or 32-bit immediate, by operand size
  kImm8,        // 8-bit immediate
  kImm16,       // 16-bit immediate whatever the operand size (ret imm16, retf imm16)
  kImmz,        // 16- or 32-bit immediate, by operand size
  kEnter,       // enter: 16-bit frame size and 8-bit nesting level
  kMoffs,       // a bare offset as wide as the address size (mov al/eax <-> moffs)
  kFarPointer,  // offset by operand size, then a 16-bit selector
  kRel8,        // 8-bit branch displacement
  kRelz,        // 16- or 32-bit branch displacement, by operand size
  kGroup3,      // F6/F7: /0 and /1 (test) carry an immediate, the others none
  kModrmReg,    // mov to/from control, debug and test registers: the ModRM names registers
                // whatever its mod bits say, so no SIB and no displacement ever follow
  kLesVex,      // C4/C5: les/lds with a memory operand; mod 11 starts a VEX prefix
  kBoundEvex,   // 62: bound with a memory operand; mod 11 starts an EVEX prefix
  kPopXop,      // 8F: pop r/m when ModRM.reg is 0; otherwise an XOP prefix
  k3dNow,       // 0F 0F: ModRM, then the suffix byte that names the operation
  kSse4aVmx,    // 0F 78: vmread r/m (ModRM), or with 66/F2 extrq/insertq (ModRM, imm8, imm8)
  kPrefix,      // a legacy prefix byte
  kEscape0F,    // 0F: the two-byte map
  kEscape38,    // 0F 38: the three-byte map whose instructions all take ModRM, no immediate
  kEscape3A,    // 0F 3A: the three-byte map whose instructions all take ModRM and an imm8
  kInvalid,     // undefined in 32-bit code
};

// Short aliases keep the grids below readable as the 16 x 16 maps of the manuals.
namespace shape {
// clang-format off
inline constexpr OpcodeShape __ = kNone, Mr = kModrm, MI = kModrmImm8, MZ = kModrmImmz,
                             I1 = kImm8, I2 = kImm16, Iz = kImmz, En = kEnter, Mo = kMoffs,
                             Fp = kFarPointer, R1 = kRel8, Rz = kRelz, G3 = kGroup3,
                             MR = kModrmReg, LV = kLesVex, BE = kBoundEvex, PX = kPopXop,
                             D3 = k3dNow, S4 = kSse4aVmx, Pf = kPrefix, E0 = kEscape0F,
                             E8 = kEscape38, EA = kEscape3A, XX = kInvalid;
// clang-format on
}  // namespace shape

inline constexpr OpcodeShape kOneByteMap[256] = {
    // clang-format off
    //  0    1    2    3    4    5    6    7    8    9    A    B    C    D    E    F
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::__, shape::__,   // 00
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::__, shape::E0,   // 08
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::__, shape::__,   // 10
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::__, shape::__,   // 18
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::Pf, shape::__,   // 20
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::Pf, shape::__,   // 28
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::Pf, shape::__,   // 30
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::Iz, shape::Pf, shape::__,   // 38
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__,   // 40 inc
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__,   // 48 dec
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__,   // 50 push
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__,   // 58 pop
    shape::__, shape::__, shape::BE, shape::Mr, shape::Pf, shape::Pf, shape::Pf, shape::Pf,   // 60
    shape::Iz, shape::MZ, shape::I1, shape::MI, shape::__, shape::__, shape::__, shape::__,   // 68
    shape::R1, shape::R1, shape::R1, shape::R1, shape::R1, shape::R1, shape::R1, shape::R1,   // 70 jcc
    shape::R1, shape::R1, shape::R1, shape::R1, shape::R1, shape::R1, shape::R1, shape::R1,   // 78 jcc
    shape::MI, shape::MZ, shape::MI, shape::MI, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 80
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::PX,   // 88
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__,   // 90 xchg
    shape::__, shape::__, shape::Fp, shape::__, shape::__, shape::__, shape::__, shape::__,   // 98
    shape::Mo, shape::Mo, shape::Mo, shape::Mo, shape::__, shape::__, shape::__, shape::__,   // A0
    shape::I1, shape::Iz, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__,   // A8
    shape::I1, shape::I1, shape::I1, shape::I1, shape::I1, shape::I1, shape::I1, shape::I1,   // B0 mov r8
    shape::Iz, shape::Iz, shape::Iz, shape::Iz, shape::Iz, shape::Iz, shape::Iz, shape::Iz,   // B8 mov r32
    shape::MI, shape::MI, shape::I2, shape::__, shape::LV, shape::LV, shape::MI, shape::MZ,   // C0
    shape::En, shape::__, shape::I2, shape::__, shape::__, shape::I1, shape::__, shape::__,   // C8
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::I1, shape::I1, shape::__, shape::__,   // D0
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // D8 x87
    shape::R1, shape::R1, shape::R1, shape::R1, shape::I1, shape::I1, shape::I1, shape::I1,   // E0
    shape::Rz, shape::Rz, shape::Fp, shape::R1, shape::__, shape::__, shape::__, shape::__,   // E8
    shape::Pf, shape::__, shape::Pf, shape::Pf, shape::__, shape::__, shape::G3, shape::G3,   // F0
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::Mr, shape::Mr,   // F8
    // clang-format on
};

inline constexpr OpcodeShape kTwoByteMap[256] = {
    // clang-format off
    //  0    1    2    3    4    5    6    7    8    9    A    B    C    D    E    F
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::XX, shape::__, shape::__, shape::__,   // 0F 00
    shape::__, shape::__, shape::XX, shape::__, shape::XX, shape::Mr, shape::__, shape::D3,   // 0F 08
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 10
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 18
    shape::MR, shape::MR, shape::MR, shape::MR, shape::MR, shape::XX, shape::MR, shape::XX,   // 0F 20
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 28
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::XX, shape::__,   // 0F 30
    shape::E8, shape::XX, shape::EA, shape::XX, shape::XX, shape::XX, shape::XX, shape::XX,   // 0F 38
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 40 cmov
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 48 cmov
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 50
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 58
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 60
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 68
    shape::MI, shape::MI, shape::MI, shape::MI, shape::Mr, shape::Mr, shape::Mr, shape::__,   // 0F 70
    shape::S4, shape::Mr, shape::XX, shape::XX, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 78
    shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz,   // 0F 80 jcc
    shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz, shape::Rz,   // 0F 88 jcc
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 90 setcc
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F 98 setcc
    shape::__, shape::__, shape::__, shape::Mr, shape::MI, shape::Mr, shape::Mr, shape::Mr,   // 0F A0 (A6, A7: VIA PadLock)
    shape::__, shape::__, shape::__, shape::Mr, shape::MI, shape::Mr, shape::Mr, shape::Mr,   // 0F A8
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F B0
    shape::Mr, shape::Mr, shape::MI, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F B8
    shape::Mr, shape::Mr, shape::MI, shape::Mr, shape::MI, shape::MI, shape::MI, shape::Mr,   // 0F C0
    shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__, shape::__,   // 0F C8 bswap
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F D0
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F D8
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F E0
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F E8
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F F0
    shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr, shape::Mr,   // 0F F8
    // clang-format on
};

}  // namespace tarvesk::detours
