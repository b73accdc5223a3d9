// A signal that ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT) is
// noted here by the terminal's signal handler and acted on where the
// program next looks: a key wait, which brings it as the end event
// (platform/key.hpp), or a long read of a file, which looks once per block
// so that no file delays the end and, finding one noted, stops with the
// value kFileEndingSignal (files/file_result.hpp) that its caller hands up
// as the end.
#pragma once

namespace zolm {

// Note that `signal` arrived; safe inside a signal handler.
void interrupt_note(int signal) noexcept;

// The ending signal noted and not yet cleared, or 0.
int interrupt_pending() noexcept;

// Forget a noted signal.
void interrupt_clear() noexcept;

}  // namespace zolm
