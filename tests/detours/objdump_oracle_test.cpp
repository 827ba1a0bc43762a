// The length decoder against GNU objdump on real 32-bit code: Wine's own PE DLLs. objdump
// disassembles every code section linearly; at each address where it decodes an instruction,
// ours must find the same length. Two kinds of line carry no length to compare, and are skipped
// and counted: "(bad)", and ".byte 0x.." where objdump declines to decode an instruction that
// would run into the next symbol or past the section's end. One case is not a disagreement
// about lengths: objdump prints FWAIT (9B) fused with the x87 instruction after it (9B DF E0 as
// "fstsw", 9B DD 44 24 18 as "fldl"), while it is an instruction of its own (Zydis agrees);
// those lines are checked as the two instructions they are. Any other difference fails, with
// Zydis's opinion shown next to it.
#include <Zydis/Zydis.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "x86_decoder.h"

namespace tarvesk::detours {
namespace {

const char* const kDlls[] = {
    "kernelbase.dll", "ntdll.dll",    "kernel32.dll", "user32.dll",   "gdi32.dll",
    "advapi32.dll",   "ole32.dll",    "oleaut32.dll", "comctl32.dll", "shell32.dll",
    "msvcr120.dll",   "ucrtbase.dll", "msvcp140.dll", "crypt32.dll",  "dbghelp.dll",
    "urlmon.dll",     "wininet.dll",  "riched20.dll", "vbscript.dll", "jscript.dll",
};

struct Line {
  uint32_t offset;  // from the start of the section's first line
  uint8_t length;   // bytes objdump gave the instruction
  bool undecoded;   // "(bad)" or ".byte"
  bool fused_wait;
};

struct Section {
  uint32_t base = 0;
  std::vector<uint8_t> bytes;
  std::vector<Line> lines;
};

struct Tally {
  long instructions = 0;
  long agreed = 0;
  long undecoded_skipped = 0;
  long fused_waits = 0;
  long mismatches_reported = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "  7b001009:\t83 ec 0c   \tsub    $0xc,%esp": address, bytes, then the text.
bool ParseLine(const char* text, uint32_t* address, uint8_t* bytes, size_t* count,
               const char** mnemonic) {
  const char* p = text;
  while (*p == ' ') ++p;
  uint32_t value = 0;
  int digits = 0;
  for (int d; (d = HexDigit(*p)) >= 0; ++p, ++digits) value = value * 16 + static_cast<uint32_t>(d);
  if (digits == 0 || p[0] != ':' || p[1] != '\t') return false;
  p += 2;
  *count = 0;
  while (HexDigit(p[0]) >= 0 && HexDigit(p[1]) >= 0 &&
         (p[2] == ' ' || p[2] == '\t' || p[2] == '\n')) {
    if (*count == kMaxInstructionLength) return false;
    bytes[(*count)++] = static_cast<uint8_t>(HexDigit(p[0]) * 16 + HexDigit(p[1]));
    p += 2;
    while (*p == ' ') ++p;
  }
  if (*count == 0) return false;
  *address = value;
  *mnemonic = *p == '\t' ? p + 1 : nullptr;  // none on a line objdump wrapped
  return true;
}

uint8_t OurLength(const Section& section, uint32_t offset) {
  Instruction insn;
  const size_t available = section.bytes.size() - offset;
  if (DecodeInstruction(section.bytes.data() + offset, available, &insn) != DecodeStatus::kOk) {
    return 0;
  }
  return insn.length;
}

void Report(const char* dll, const Section& section, const Line& line, uint8_t ours,
            const ZydisDecoder& zydis, Tally& tally) {
  if (tally.mismatches_reported++ >= 25) return;
  const uint8_t* at = section.bytes.data() + line.offset;
  const size_t available = section.bytes.size() - line.offset;
  ZydisDecodedInstruction reference;
  const bool zydis_ok = ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(
      &zydis, nullptr, at, available < 15 ? available : 15, &reference));
  std::string hex;
  for (size_t i = 0; i < 15 && i < available; ++i) {
    char two[4];
    std::snprintf(two, sizeof two, "%02x ", at[i]);
    hex += two;
  }
  ADD_FAILURE() << dll << " at " << std::hex << section.base + line.offset << std::dec << ": "
                << hex << "objdump " << int{line.length} << ", ours " << int{ours} << ", Zydis "
                << (zydis_ok ? int{reference.length} : -1);
}

void CompareSection(const char* dll, const Section& section, const ZydisDecoder& zydis,
                    Tally& tally) {
  for (const Line& line : section.lines) {
    if (line.undecoded) {
      ++tally.undecoded_skipped;
      continue;
    }
    if (line.fused_wait) {
      // FWAIT, then the no-wait x87 instruction objdump printed with it.
      ++tally.fused_waits;
      tally.instructions += 2;
      const uint8_t wait = OurLength(section, line.offset);
      const uint8_t rest = wait == 1 ? OurLength(section, line.offset + 1) : 0;
      if (wait == 1 && rest == line.length - 1) {
        tally.agreed += 2;
      } else {
        Report(dll, section, line, static_cast<uint8_t>(wait + rest), zydis, tally);
      }
      continue;
    }
    ++tally.instructions;
    const uint8_t ours = OurLength(section, line.offset);
    if (ours == line.length) {
      ++tally.agreed;
    } else {
      Report(dll, section, line, ours, zydis, tally);
    }
  }
}

void DisassembleDll(const char* dll, const ZydisDecoder& zydis, Tally& tally) {
  const std::string path = std::string(TARVESK_WINE_PE_DIR) + "/" + dll;
  const std::string command =
      std::string(TARVESK_MINGW_OBJDUMP) + " -d -z --insn-width=15 '" + path + "' 2>&1";
  FILE* listing = popen(command.c_str(), "r");
  ASSERT_NE(listing, nullptr) << command;

  Section section;
  bool in_section = false;
  char text[8192];
  while (std::fgets(text, sizeof text, listing) != nullptr) {
    const size_t size = std::strlen(text);
    const bool whole = size > 0 && text[size - 1] == '\n';
    if (std::strncmp(text, "Disassembly of section ", 23) == 0) {
      if (in_section) CompareSection(dll, section, zydis, tally);
      section = Section{};
      in_section = true;
    } else if (in_section) {
      uint32_t address;
      uint8_t bytes[kMaxInstructionLength];
      size_t count;
      const char* mnemonic;
      if (ParseLine(text, &address, bytes, &count, &mnemonic)) {
        if (section.lines.empty() && section.bytes.empty()) section.base = address;
        const uint32_t offset = address - section.base;
        EXPECT_EQ(offset, section.bytes.size()) << dll << ": listing not contiguous at " << text;
        section.bytes.insert(section.bytes.end(), bytes, bytes + count);
        if (mnemonic == nullptr) {
          // A wrapped line continues the instruction above it.
          if (!section.lines.empty()) section.lines.back().length += static_cast<uint8_t>(count);
        } else {
          Line line{
              offset, static_cast<uint8_t>(count),
              std::strncmp(mnemonic, "(bad)", 5) == 0 || std::strncmp(mnemonic, ".byte", 5) == 0,
              false};
          line.fused_wait = bytes[0] == 0x9B && count > 1;
          section.lines.push_back(line);
        }
      }
    }
    // Skip the rest of an overlong line (long symbol names), so it is not read as a new one.
    while (!whole && std::fgets(text, sizeof text, listing) != nullptr) {
      const size_t rest = std::strlen(text);
      if (rest > 0 && text[rest - 1] == '\n') break;
    }
  }
  if (in_section) CompareSection(dll, section, zydis, tally);
  EXPECT_EQ(pclose(listing), 0) << command;
}

TEST(ObjdumpOracle, LengthsAgreeOnWineDlls) {
  ZydisDecoder zydis;
  ASSERT_EQ(ZydisDecoderInit(&zydis, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32),
            ZYAN_STATUS_SUCCESS);
  Tally tally;
  for (const char* dll : kDlls) DisassembleDll(dll, zydis, tally);
  std::printf("objdump oracle: %zu DLLs, %ld instructions compared, %ld agree (%.4f%%)\n",
              sizeof kDlls / sizeof kDlls[0], tally.instructions, tally.agreed,
              tally.instructions ? 100.0 * static_cast<double>(tally.agreed) /
                                       static_cast<double>(tally.instructions)
                                 : 0.0);
  std::printf(
      "objdump oracle: %ld fused FWAIT lines checked as two instructions, %ld (bad) or "
      ".byte lines skipped\n",
      tally.fused_waits, tally.undecoded_skipped);
  EXPECT_GE(tally.instructions, 1'000'000);
  EXPECT_EQ(tally.agreed, tally.instructions);
}

}  // namespace
}  // namespace tarvesk::detours
