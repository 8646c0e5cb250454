// peak REPORT PROGRAM ARGS...: runs the program as a child of its own and writes the child's
// peak resident size in KiB into REPORT; exits as the child did. A child forked by this small
// process starts from its few pages, so the peak the kernel counts is the program's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return 2;
  FILE *f = std::fopen(argv[1], "w");
  if (!f || std::fprintf(f, "%ld\n", use.ru_maxrss) < 0 || std::fclose(f) != 0) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
