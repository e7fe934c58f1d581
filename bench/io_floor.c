/* The floor of a run: one process that reads every input file of a program once and
 * writes every output file once, with nothing computed in between.
 *
 *   io_floor [--replace] INPUT... [-- OUTPUT=BYTES...]
 *
 * Each INPUT is read whole into one buffer (read(2) in large blocks); each OUTPUT is
 * then created and written with exactly BYTES bytes (the size of the file the program
 * writes there), taken from the input bytes over and over, in blocks as large as the
 * buffer. A program cannot do its work in less time than this: it reads the same
 * bytes and writes the same number of bytes, and it has to start a process as well.
 * With --replace each output is written whole-or-nothing, as the programs write theirs:
 * into a new temporary file beside it, then renamed over its name; that is the floor
 * of a program that never leaves a partial file in place of an earlier one.
 * Exit status 1 when a file cannot be read or written. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char *buffer;
static size_t used, capacity;
static int replace;

static int fail(const char *what, const char *path) {
  fprintf(stderr, "io_floor: %s %s: %s\n", what, path, strerror(errno));
  return 1;
}

static int read_input(const char *path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return fail("cannot open", path);
  for (;;) {
    if (capacity - used < 65536) {
      size_t grown = capacity ? capacity * 2 : 1 << 20;
      char *p = realloc(buffer, grown);
      if (!p) {
        close(fd);
        return fail("out of memory reading", path);
      }
      buffer = p;
      capacity = grown;
    }
    ssize_t n = read(fd, buffer + used, capacity - used);
    if (n < 0) {
      close(fd);
      return fail("cannot read", path);
    }
    if (n == 0) break;
    used += (size_t)n;
  }
  close(fd);
  return 0;
}

static int write_output(const char *spec) {
  const char *eq = strrchr(spec, '=');
  if (!eq || eq == spec) {
    fprintf(stderr, "io_floor: an output is NAME=BYTES, not %s\n", spec);
    return 1;
  }
  char path[4096];
  size_t len = (size_t)(eq - spec);
  if (len >= sizeof path) len = sizeof path - 1;
  memcpy(path, spec, len);
  path[len] = '\0';
  unsigned long long left = strtoull(eq + 1, NULL, 10);
  char temporary[4096 + 16];
  snprintf(temporary, sizeof temporary, "%s.floor-new", path);
  int fd = replace ? open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644) : open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail("cannot create", replace ? temporary : path);
  while (left > 0) {
    size_t chunk = used;
    if (chunk == 0) {
      static char zeros[4096];
      buffer = zeros;
      used = chunk = sizeof zeros;
    }
    if (chunk > left) chunk = (size_t)left;
    ssize_t n = write(fd, buffer, chunk);
    if (n <= 0) {
      close(fd);
      return fail("cannot write", path);
    }
    left -= (unsigned long long)n;
  }
  if (close(fd) != 0) return fail("cannot close", replace ? temporary : path);
  if (replace && rename(temporary, path) != 0) return fail("cannot rename over", path);
  return 0;
}

int main(int argc, char **argv) {
  int i = 1;
  if (i < argc && strcmp(argv[i], "--replace") == 0) {
    replace = 1;
    ++i;
  }
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (read_input(argv[i]) != 0) return 1;
  }
  for (++i; i < argc; ++i) {
    if (write_output(argv[i]) != 0) return 1;
  }
  return 0;
}
