// Inside the platform: what a closed window or a signal has asked. The signal handlers write
// both; the keyboard and the key-script stream read them.
#pragma once

#include <csignal>

extern volatile int quit_requested;         // QUIT_NONE, QUIT_WINDOW or QUIT_SIGNAL
extern volatile sig_atomic_t signals_heard; // SIGINT and SIGTERM since the start (TYPE stops at one)
