// Every presence text is printed by PrintText, which formats the few conversions the texts use
// by itself instead of calling vsnprintf on every tick. Its output must be the C library's to
// the byte. The fuzzer writes formats from those conversions (%s, %d, %0Nd, %.0f, %%) with
// literal text between them and arguments of any value, prints each both ways into 128 bytes
// and aborts on the first difference.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "fuzz_input.h"
#include "text/text_buffer.h"

namespace tarvesk::fuzz {
namespace {

constexpr int kMaxArguments = 4;

// The printf library's own answer, through the same variadic door PrintText has.
[[gnu::format(printf, 2, 3)]] void LibraryPrint(char (&target)[kTextSize], const char* format,
                                                ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(target, sizeof target, format, arguments);
  va_end(arguments);
}

// Text between conversions: anything but '%' and NUL.
void AppendLiteral(FuzzInput& in, std::string& format) {
  const std::string bytes = in.Bytes(12);
  for (char c : bytes) {
    if (c != '%' && c != '\0') format.push_back(c);
  }
  if (in.Byte() % 5 == 0) format += "%%";
}

// A double as the composer hands one to "%.0f": a float widened, often rounded or floored
// first, sometimes any double at all.
double WholeOrNot(FuzzInput& in) {
  const float value = in.Float();
  switch (in.Byte() % 4) {
    case 0:
      return static_cast<double>(value);
    case 1:
      return std::round(static_cast<double>(value));
    case 2:
      return std::floor(static_cast<double>(value));
    default: {
      const uint64_t bits = static_cast<uint64_t>(in.Bits32()) << 32 | in.Bits32();
      double any;
      std::memcpy(&any, &bits, sizeof any);
      return any;
    }
  }
}

// Compares the two printers once the arguments are chosen.
template <typename... Arguments>
void Compare(const std::string& format, const std::tuple<Arguments...>& arguments) {
  TextBuffer direct;
  char library[kTextSize];
  std::memset(direct, 0x55, sizeof direct);
  std::memset(library, 0x55, sizeof library);
  std::apply(
      [&](auto... values) {
        // One int too many never hurts a printf, and keeps a format without conversions
        // from being a bare non-literal format.
        PrintText(direct, format.c_str(), values..., 0);
        LibraryPrint(library, format.c_str(), values..., 0);
      },
      arguments);
  if (std::memchr(direct, '\0', sizeof direct) == nullptr) {
    std::fprintf(stderr, "print fuzz: unterminated for format \"%s\"\n", format.c_str());
    std::abort();
  }
  if (std::strcmp(direct, library) != 0) {
    std::fprintf(stderr, "print fuzz: format \"%s\" printed \"%s\", the library \"%s\"\n",
                 format.c_str(), direct, library);
    std::abort();
  }
}

// Chooses the next argument's type and value, adds its conversion to the format, and goes on
// until the input says stop or four arguments are taken.
template <typename... Arguments>
void Build(FuzzInput& in, std::string format, std::tuple<Arguments...> arguments,
           std::string& texts) {
  AppendLiteral(in, format);
  if constexpr (sizeof...(Arguments) < kMaxArguments) {
    switch (in.Byte() % 4) {
      case 0: {
        // Texts outlive the call: kept in one string that never reallocates (reserved).
        const std::string bytes = in.Bytes(200);
        const std::size_t at = texts.size();
        texts.append(bytes.c_str());
        texts.push_back('\0');
        Build(in, format + "%s", std::tuple_cat(arguments, std::make_tuple(texts.c_str() + at)),
              texts);
        return;
      }
      case 1: {
        const uint8_t width = in.Byte() % 10;
        const std::string conversion = width == 0 ? "%d" : "%0" + std::to_string(width) + "d";
        Build(in, format + conversion, std::tuple_cat(arguments, std::make_tuple(in.Int())), texts);
        return;
      }
      case 2:
        Build(in, format + "%.0f", std::tuple_cat(arguments, std::make_tuple(WholeOrNot(in))),
              texts);
        return;
      default:
        break;
    }
  }
  Compare(format, arguments);
}

}  // namespace
}  // namespace tarvesk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvesk::fuzz;
  FuzzInput in(data, size);
  while (!in.Empty()) {
    std::string texts;
    texts.reserve(4 * 202);
    Build(in, std::string(), std::tuple<>(), texts);
  }
  return 0;
}
