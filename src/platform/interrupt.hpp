// A signal that ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT) is
// noted here by the terminal's signal handler and acted on where the
// program next looks: a key wait, which brings it as the end event
// (platform/key.hpp), or a long piece of file work, which looks once per
// block so that no file delays the end and, finding one noted, cannot go
// on where it is: it throws Signalled.
#pragma once

namespace zolm {

// Thrown by file work that finds an ending signal noted.
struct Signalled {
    int signal;
};

// Note that `signal` arrived; safe inside a signal handler.
void interrupt_note(int signal) noexcept;

// The ending signal noted and not yet cleared, or 0.
int interrupt_pending() noexcept;

// Forget a noted signal.
void interrupt_clear() noexcept;

// Throw Signalled when an ending signal is noted.
void interrupt_check();

}  // namespace zolm
