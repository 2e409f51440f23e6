// Whether the tests run under AddressSanitizer. It reserves terabytes of
// address space for its shadow memory, so a test that caps the address
// space to run out of memory cannot run under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Caps the address space at what the process maps now and `room` bytes
// more, in a death test's child; ends it with 2 or 3 when it cannot.
inline void CapAddressSpace(rlim_t room) {
  unsigned long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages == 0) std::_Exit(2);
  const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + room;
  const rlimit small{limit, limit};
  if (::setrlimit(RLIMIT_AS, &small) != 0) std::_Exit(3);
}

// Caps the address space's soft limit at what the process maps now and
// `room` bytes more for the life of the object, then lifts it again: a
// call that asks for more meanwhile is refused its memory.
class ScopedAddressSpaceCap {
 public:
  explicit ScopedAddressSpaceCap(rlim_t room) {
    ::getrlimit(RLIMIT_AS, &saved_);
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    rlimit capped = saved_;
    capped.rlim_cur = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + room;
    applied_ = pages > 0 && capped.rlim_cur < saved_.rlim_max && ::setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~ScopedAddressSpaceCap() { ::setrlimit(RLIMIT_AS, &saved_); }
  ScopedAddressSpaceCap(const ScopedAddressSpaceCap&) = delete;
  ScopedAddressSpaceCap& operator=(const ScopedAddressSpaceCap&) = delete;

  bool Applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};
