// Turns the fuzzer's bytes into game values. Every value has two ways in: raw bits, so that
// any integer, any float (NaN payloads, infinities, subnormals) and any byte string is
// reachable, and a short list of values that sit on the composer's edges, so that the fuzzer
// finds them without having to guess four exact bytes. When the bytes run out every read
// gives zero, which the game also gives when it writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tarvesk::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return offset_ >= size_; }

  uint8_t Byte() { return Empty() ? 0 : data_[offset_++]; }

  uint32_t Bits32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(Byte()) << shift;
    return value;
  }

  // Half the time four raw bytes, else a small number around the race types and world modes,
  // else one of the values where formats and ranges change.
  int32_t Int() {
    static constexpr int32_t kEdges[] = {
        0,
        1,
        -1,
        2,
        3,
        4,
        9,
        10,
        11,
        12,
        13,
        14,
        15,
        16,
        99,
        100,
        111,
        112,
        113,
        999,
        1000,
        1005,
        999999,
        1000000,
        999999999,
        1000000000,
        2147483647,
        -2147483647 - 1,
        -2147483647,
        -5,
        -250,
        -1234,
        -1000000,
        1250,
        1500,
        2500,
        static_cast<int32_t>(0x99C27E3Bu),
        static_cast<int32_t>(0x99C27E3Bu) + 1,
        static_cast<int32_t>(0x99C27E3Bu) - 1,
        0x7FFFFF00,
        256,
        0x100,
    };
    const uint8_t mode = Byte();
    if (mode < 128) return static_cast<int32_t>(Bits32());
    if (mode < 192) return static_cast<int32_t>(mode) - 128 - 8;  // -8 .. 55
    return kEdges[mode % (sizeof kEdges / sizeof kEdges[0])];
  }

  float Float() {
    static constexpr uint32_t kEdgeBits[] = {
        0x00000000u,  // 0
        0x80000000u,  // -0
        0x7FC00000u,  // quiet NaN
        0xFFC00001u,  // negative NaN with a payload
        0x7F800001u,  // signalling NaN
        0x7F800000u,  // +inf
        0xFF800000u,  // -inf
        0x00000001u,  // smallest subnormal
        0x807FFFFFu,  // largest negative subnormal
        0x00800000u,  // smallest normal
        0x7F7FFFFFu,  // largest float
        0xFF7FFFFFu,  // most negative float
        0x4F32D05Eu,  // 3e9, beyond the 32-bit range
        0xCF32D05Eu,  // -3e9
        0x4F000000u,  // 2^31
        0xCF000000u,  // -2^31, the one value in range at that end
        0x4EFFFFFFu,  // just below 2^31
    };
    static constexpr float kEdgeValues[] = {
        0.001f,   0.0005f, 0.0015f, 1.15f, 59.99f, 60.0f,  61.5f,  3599.99f, 3600.0f,
        75.5f,    90.0f,   2.5f,    -2.5f, 0.5f,   -0.5f,  -0.3f,  -0.4f,    999.5f,
        1999.99f, 0.456f,  0.57f,   37.9f, 99.5f,  -12.6f, 12.5f,  88.5f,    -5.5f,
        7384.56f, 1e-40f,  -1e-40f, 3.9f,  1.0f,   -1.0f,  100.0f,
    };
    const uint8_t mode = Byte();
    if (mode < 128) {
      const uint32_t bits = Bits32();
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    if (mode < 192) {
      const uint32_t bits = kEdgeBits[mode % (sizeof kEdgeBits / sizeof kEdgeBits[0])];
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    return kEdgeValues[mode % (sizeof kEdgeValues / sizeof kEdgeValues[0])];
  }

  // Any bytes, NULs included, of any length up to maxLength.
  std::string Bytes(std::size_t maxLength) {
    const std::size_t low = Byte();
    const std::size_t high = Byte();
    const std::size_t wanted = (low | high << 8) % (maxLength + 1);
    const std::size_t length = wanted < size_ - offset_ ? wanted : size_ - offset_;
    std::string text(reinterpret_cast<const char*>(data_ + offset_), length);
    offset_ += length;
    return text;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace tarvesk::fuzz
