// Inside the platform: what a closed window or a signal has asked. The signal handlers write
// both; the keyboard and the key-script stream read them.
#pragma once

#include <csignal>

extern volatile int quit_requested;         // QUIT_NONE, QUIT_WINDOW or QUIT_SIGNAL
extern volatile sig_atomic_t signals_heard; // signals that end the game since the start (TYPE
                                            // stops at one)

// The signals that end the game (signals.cpp): blocked and let in again around a wait.
void quit_signal_set(sigset_t *set);
// In a child about to run another program: the signals the game ignores get their default.
void default_signals_for_child();
