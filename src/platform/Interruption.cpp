/*
 * Turns a pending interrupt request into an exception that unwinds the caller.
 */
#include "platform/Interruption.h"

namespace levelizer {

void StopIfInterrupted() {
    if (InterruptRequested()) throw RunInterrupted();
}

}  // namespace levelizer
