// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Loaded with LD_PRELOAD into the tool: the Nth read(2) of its input fails
// with EIO. PDF417_TEST_FAIL_READ=N names the read (1 for the first) of
// standard input, or, with PDF417_TEST_FAIL_FILE=NAME, of the file whose
// path ends in NAME.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef ssize_t (*read_fn)(int, void*, size_t);

static int IsWatched(int fd) {
  const char* name = getenv("PDF417_TEST_FAIL_FILE");
  if (name == NULL) return fd == 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return 0;
  path[length] = '\0';
  const size_t want = strlen(name);
  return (size_t)length >= want && strcmp(path + length - want, name) == 0;
}

ssize_t read(int fd, void* buffer, size_t size) {
  static read_fn real;
  static int calls;
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "read");
  const char* nth = getenv("PDF417_TEST_FAIL_READ");
  if (nth != NULL && IsWatched(fd) && __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED) == atoi(nth)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, size);
}
