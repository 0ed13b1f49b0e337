// Starting a program with its standard output and error read through pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "util/result.h"

struct SpawnedProcess {
  pid_t pid = -1;
  int outFd = -1;  // the read ends, close-on-exec, for the caller to close
  int errFd = -1;
};

// Starts program with argv (argv[0] included) and environment ("NAME=value" entries, the whole
// environment of the child), standard input from stdinPath and no signal blocked, whatever the
// caller blocks while it starts children. A failure's reason is the system's.
Result<SpawnedProcess> SpawnWithPipes(const std::string& program,
                                      const std::vector<std::string>& argv,
                                      const std::vector<std::string>& environment,
                                      const std::string& stdinPath);

// This process's environment, as SpawnWithPipes takes it.
std::vector<std::string> CurrentEnvironment();
