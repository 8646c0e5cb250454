// The signals: every one that would end the program ends the game through its normal end
// instead (the open units closed, the log whole, the history's line), as SIGINT and SIGTERM
// always did. The handlers only set the flags of quit.h; the reads of keys do the rest.
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/platform.h"
#include "quit.h"

namespace {

// Whose default ends the program: a closed terminal (HUP), the keys of the terminal (INT,
// QUIT), kill's default (TERM), the timers and the limits (ALRM, VTALRM, PROF, XCPU), the
// user's and the real-time signals and the rest below. SIGKILL and SIGSTOP cannot be caught;
// SIGPIPE and SIGXFSZ are ignored instead (see install_signal_handlers).
// clang-format off
const int QUIT_SIGNALS[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGIO, SIGPWR, SIGSTKFLT,
};
// The machine's faults: another process may send them too, and then they are a request to end
// like the others; one the program itself raised or ran into is a crash, and stays one.
const int FAULT_SIGNALS[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
// clang-format on

struct sigaction before_faults[65]; // what each fault signal did before (a sanitizer's report)

void quit_now() {
  quit_requested = QUIT_SIGNAL;
  signals_heard = signals_heard + 1;
}

void on_signal(int) { quit_now(); }

void on_fault(int sig, siginfo_t *info, void *) {
  // si_code above 0: the kernel's own report of a fault; from this process: its own raise or abort
  bool own = info == nullptr || info->si_code > 0 || info->si_pid == getpid();
  if (!own) {
    quit_now();
    return;
  }
  // What it did before does it now: the fault happens again as the handler returns (a trap,
  // which comes after its instruction, is raised again)
  if (sig > 0 && sig < int(sizeof before_faults / sizeof *before_faults))
    sigaction(sig, &before_faults[sig], nullptr);
  if (sig == SIGTRAP) raise(sig);
}

} // namespace

void quit_signal_set(sigset_t *set) {
  sigemptyset(set);
  for (int sig : QUIT_SIGNALS) sigaddset(set, sig);
  for (int sig : FAULT_SIGNALS) sigaddset(set, sig);
#if defined(SIGRTMIN) && !defined(__EMSCRIPTEN__)
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) sigaddset(set, sig);
#endif
}

void install_signal_handlers() {
  static bool installed;
  if (installed) return;
  installed = true;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0; // no restart: a blocked read sees the signal
  for (int sig : QUIT_SIGNALS) sigaction(sig, &sa, nullptr);
#if defined(SIGRTMIN) && !defined(__EMSCRIPTEN__)
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) sigaction(sig, &sa, nullptr);
#endif
  struct sigaction fault;
  std::memset(&fault, 0, sizeof fault);
  fault.sa_sigaction = on_fault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_SIGINFO;
  for (int sig : FAULT_SIGNALS) sigaction(sig, &fault, &before_faults[sig]);
  // A caller may have blocked them; held back, they would never end the game.
  sigset_t quit_signals;
  quit_signal_set(&quit_signals);
  sigprocmask(SIG_UNBLOCK, &quit_signals, nullptr);
  // A closed standard output (a pager that has quit, head) ends the printing, not the game:
  // the writes fail, and the log and the history are written all the same.
  signal(SIGPIPE, SIG_IGN);
  // A file size limit (ulimit -f) then fails the write like a full disk, which the trade log
  // takes back whole, instead of ending the program in the middle of its block.
  signal(SIGXFSZ, SIG_IGN);
}

void default_signals_for_child() {
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
}
