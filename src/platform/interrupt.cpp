/*
 * Keeps the latest noted signal in one flag; a newer one overwrites it.
 */
#include "platform/interrupt.hpp"

#include <csignal>

namespace zolm {

namespace {

// volatile sig_atomic_t lets a handler write it whole between two reads.
volatile std::sig_atomic_t g_pending = 0;

}  // namespace

void interrupt_note(int signal) noexcept { g_pending = signal; }

int interrupt_pending() noexcept { return g_pending; }

void interrupt_clear() noexcept { g_pending = 0; }

}  // namespace zolm
