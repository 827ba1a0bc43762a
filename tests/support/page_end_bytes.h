// Bytes placed so that the last of them is the last byte of a readable page, with a page after
// it that is mapped without any access: reading one byte past them faults (SIGSEGV), which
// AddressSanitizer cannot show for code it does not instrument. The game's texts can end so
// (a literal at the end of a section, a name at the end of a region).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace tarvesk::test {

class PageEndBytes {
 public:
  // bytes holds the text and, where the case wants one, its terminator.
  explicit PageEndBytes(std::string_view bytes) {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (bytes.size() > page_) throw std::invalid_argument("more than a page");
    void* mapped =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
    mapping_ = static_cast<char*>(mapped);
    if (mprotect(mapping_ + page_, page_, PROT_NONE) != 0) {
      munmap(mapping_, 2 * page_);
      throw std::runtime_error("mprotect failed");
    }
    data_ = mapping_ + page_ - bytes.size();
    std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~PageEndBytes() { munmap(mapping_, 2 * page_); }
  PageEndBytes(const PageEndBytes&) = delete;
  PageEndBytes& operator=(const PageEndBytes&) = delete;

  const char* data() const { return data_; }

 private:
  std::size_t page_ = 0;
  char* mapping_ = nullptr;
  char* data_ = nullptr;
};

}  // namespace tarvesk::test
