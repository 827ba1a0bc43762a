// Differential test of the length decoder against Zydis in 32-bit legacy mode, on seeded random
// byte strings. Wherever Zydis decodes a legacy-encoded instruction (not VEX, EVEX, XOP, 3DNow!
// or MVEX, which the kit never needs), the lengths must agree. Where Zydis rejects the bytes the
// decoder may accept or refuse; the counts are printed.
#include <Zydis/Zydis.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "x86_decoder.h"

namespace tarvesk::detours {
namespace {

constexpr uint64_t kSeed = 0x7A12E5C0DE5EEDull;
constexpr int kSamples = 1'500'000;

// splitmix64: the same stream on every platform and standard library.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
};

const uint8_t kPrefixes[] = {0x66, 0x67, 0xF2, 0xF3, 0xF0, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65};

// Uniform bytes would almost never reach the 0F 38 / 0F 3A maps or prefix combinations, so
// the first bytes lean toward them; the rest stay uniform.
void FillSample(Random& random, uint8_t (&bytes)[kMaxInstructionLength]) {
  for (uint8_t& byte : bytes) byte = random.Byte();
  size_t at = 0;
  const unsigned prefixes = random.Below(8) < 5 ? random.Below(4) : 0;
  for (unsigned i = 0; i < prefixes; ++i) {
    bytes[at++] = kPrefixes[random.Below(sizeof kPrefixes)];
  }
  switch (random.Below(10)) {
    case 0:
    case 1:
    case 2:
      bytes[at] = 0x0F;
      break;
    case 3:
      bytes[at] = 0x0F;
      bytes[at + 1] = 0x38;
      break;
    case 4:
      bytes[at] = 0x0F;
      bytes[at + 1] = 0x3A;
      break;
    default:
      break;  // the one-byte map
  }
}

void Hex(const uint8_t* bytes, size_t size, char* out, size_t out_size) {
  size_t used = 0;
  out[0] = '\0';
  for (size_t i = 0; i < size && used + 4 < out_size; ++i) {
    used += static_cast<size_t>(std::snprintf(out + used, out_size - used, "%02x ", bytes[i]));
  }
}

TEST(ZydisOracle, LegacyInstructionLengthsAgreeOnRandomBytes) {
  ZydisDecoder zydis;
  ASSERT_EQ(ZydisDecoderInit(&zydis, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32),
            ZYAN_STATUS_SUCCESS);

  Random random{kSeed};
  long compared = 0, agreed = 0, other_encodings = 0;
  long rejected_by_zydis_accepted = 0, rejected_by_both = 0;
  int reported = 0;
  for (int sample = 0; sample < kSamples; ++sample) {
    uint8_t bytes[kMaxInstructionLength];
    FillSample(random, bytes);
    ZydisDecodedInstruction reference;
    const bool zydis_ok = ZYAN_SUCCESS(
        ZydisDecoderDecodeInstruction(&zydis, nullptr, bytes, sizeof bytes, &reference));
    Instruction ours;
    const bool ours_ok = DecodeInstruction(bytes, sizeof bytes, &ours) == DecodeStatus::kOk;
    if (!zydis_ok) {
      ++(ours_ok ? rejected_by_zydis_accepted : rejected_by_both);
      continue;
    }
    if (reference.encoding != ZYDIS_INSTRUCTION_ENCODING_LEGACY) {
      ++other_encodings;
      continue;
    }
    ++compared;
    if (ours_ok && ours.length == reference.length) {
      ++agreed;
    } else if (reported++ < 25) {
      char hex[64];
      Hex(bytes, sizeof bytes, hex, sizeof hex);
      ADD_FAILURE() << hex << ": Zydis " << int{reference.length} << " ("
                    << ZydisMnemonicGetString(reference.mnemonic) << "), ours "
                    << (ours_ok ? int{ours.length} : -1);
    }
  }
  std::printf("zydis oracle: %d random 15-byte strings, seed %#llx\n", kSamples,
              static_cast<unsigned long long>(kSeed));
  std::printf("zydis oracle: %ld legacy instructions compared, %ld agree (%.4f%%)\n", compared,
              agreed,
              compared ? 100.0 * static_cast<double>(agreed) / static_cast<double>(compared) : 0.0);
  std::printf(
      "zydis oracle: %ld VEX/EVEX/XOP/3DNow! skipped; Zydis rejected %ld, of which we "
      "accept %ld and refuse %ld\n",
      other_encodings, rejected_by_zydis_accepted + rejected_by_both, rejected_by_zydis_accepted,
      rejected_by_both);
  EXPECT_GE(compared, 1'000'000);
  EXPECT_EQ(agreed, compared);
}

}  // namespace
}  // namespace tarvesk::detours
