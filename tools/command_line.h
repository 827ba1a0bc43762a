// The command line of the native tools: they take no arguments, and --help says what they
// print. Anything else is refused with one line and status 2, before any output.
#pragma once

#include <cstdio>
#include <cstring>

// The exit status the tool must end with now, or -1 when it is to run.
inline int AnswerCommandLine(int argc, char** argv, const char* usage) {
  if (argc < 2) return -1;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  std::fprintf(stderr, "%s: unknown argument '%s' (it takes none; see --help)\n", argv[0], argv[1]);
  return 2;
}
