// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

namespace pdf417::testing {

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose
// allocators keep freed memory and so make peak-memory checks meaningless.
constexpr bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace pdf417::testing
