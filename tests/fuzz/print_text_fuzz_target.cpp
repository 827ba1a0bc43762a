// Presence texts are written piece by piece by a TextWriter, each piece the way a printf
// conversion would write it, and must give the C library's text to the byte. The fuzzer writes
// formats from those conversions (%s, %d, %0Nd, %.0f, %%) with literal text between them and
// arguments of any value, and writes each into 128 bytes three ways: by vsnprintf, by a
// TextWriter driven from the format in one go, and by a TextWriter in two halves as a composer
// continues a text. It aborts on the first difference.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "format_writer.h"
#include "fuzz_input.h"
#include "text/text_buffer.h"
#include "text/text_writer.h"

namespace tarvesk::fuzz {
namespace {

constexpr int kMaxArguments = 4;

// The printf library's own answer, through the same variadic door WriteFormat has.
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

// The format's literal text from `at` up to its next conversion, "%%" as one '%', put with the
// writer; `at` is left on the conversion's letter (or the format's end).
void PutLiteralText(TextWriter& writer, const std::string& format, std::size_t& at) {
  while (at < format.size()) {
    const std::size_t percent = format.find('%', at);
    const std::size_t end = percent == std::string::npos ? format.size() : percent;
    writer.PutBytes(format.data() + at, end - at);
    at = end;
    if (at == format.size()) return;
    if (format[at + 1] != '%') {
      ++at;
      return;
    }
    writer.Put('%');
    at += 2;
  }
}

// One conversion and its argument, put the way the composer puts each kind.
void PutArgument(TextWriter& writer, const std::string& format, std::size_t& at, int value) {
  int width = 0;
  if (format[at] == '0') {
    width = format[at + 1] - '0';
    at += 2;
  }
  writer.PutInteger(value, width);
  ++at;
}
void PutArgument(TextWriter& writer, const std::string& /*format*/, std::size_t& at, double value) {
  writer.PutWhole(value);
  at += 3;  // ".0f"
}
void PutArgument(TextWriter& writer, const std::string& /*format*/, std::size_t& at,
                 const char* value) {
  writer.PutText(value);
  ++at;
}

// The same text written piece by piece. Halfway the writer is given up and the text taken on
// by a writer appending to what the buffer holds, as a composer does with a text it continues.
template <typename... Arguments>
void WriteInPieces(TextBuffer& target, const std::string& format, Arguments... values) {
  std::size_t at = 0;
  std::size_t index = 0;
  {
    TextWriter writer(target);
    [[maybe_unused]] const auto firstHalf = [&](auto value) {
      if (index++ * 2 >= sizeof...(Arguments)) return;
      PutLiteralText(writer, format, at);
      PutArgument(writer, format, at, value);
    };
    (firstHalf(values), ...);
  }
  TextWriter writer = TextWriter::Appending(target);
  index = 0;
  [[maybe_unused]] const auto secondHalf = [&](auto value) {
    if (index++ * 2 < sizeof...(Arguments)) return;
    PutLiteralText(writer, format, at);
    PutArgument(writer, format, at, value);
  };
  (secondHalf(values), ...);
  PutLiteralText(writer, format, at);
}

// Compares the three ways once the arguments are chosen.
template <typename... Arguments>
void Compare(const std::string& format, const std::tuple<Arguments...>& arguments) {
  TextBuffer direct;
  char library[kTextSize];
  std::memset(direct, 0x55, sizeof direct);
  std::memset(library, 0x55, sizeof library);
  std::apply(
      [&](auto... values) {
        // One int too many never hurts a printf (nor the format writer), and keeps a format
        // without conversions from being a bare non-literal format.
        test::WriteFormat(direct, format.c_str(), values..., 0);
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
  // Written in pieces, from a buffer of other garbage: the text, and nothing after it touched.
  TextBuffer pieces;
  std::memset(pieces, 0x33, sizeof pieces);
  std::apply([&](auto... values) { WriteInPieces(pieces, format, values...); }, arguments);
  const std::size_t used = std::strlen(library) + 1;
  bool untouched = true;
  for (std::size_t after = used; after < sizeof pieces; ++after) untouched &= pieces[after] == 0x33;
  if (std::strcmp(pieces, library) != 0 || !untouched) {
    std::fprintf(stderr,
                 "print fuzz: format \"%s\" written in pieces \"%s\", the library \"%s\"%s\n",
                 format.c_str(), pieces, library, untouched ? "" : ", bytes after it written");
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
