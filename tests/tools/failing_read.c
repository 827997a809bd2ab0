// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Loaded with LD_PRELOAD into the tool: the Nth read(2) of one descriptor
// fails with EIO. PDF417_TEST_FAIL_READ=N names the read (1 for the first),
// PDF417_TEST_FAIL_FD the descriptor (0 unless given).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

typedef ssize_t (*read_fn)(int, void*, size_t);

ssize_t read(int fd, void* buffer, size_t size) {
  static read_fn real;
  static int calls;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "read");
  const char* nth = getenv("PDF417_TEST_FAIL_READ");
  const char* which = getenv("PDF417_TEST_FAIL_FD");
  if (nth != NULL && fd == (which != NULL ? atoi(which) : 0) &&
      __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED) == atoi(nth)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, size);
}
