#pragma once
// The two waits on the serial line that the status enquiry and the
// line-error recovery share. Both watch the control's count of waiting
// characters in steps of about one second through the Waiter, so timers and
// serial events keep flowing, and both give up after a fixed number of
// steps: a line that never stops delivering (a babbling instrument, a
// stuck modem) must not hold a disabled main window for minutes.
#include <string>

#include "link/serialline.h"
#include "platform/waiter.h"

namespace nb {

// Most one-second steps one quiet-line wait takes. A status message arrives
// in a burst or a few; five steps leave room for a slow line.
constexpr int kQuietLineMaxSteps = 5;
// Quiet-line waits a reply read takes before it gives up on the prompt.
constexpr int kReplyPasses = 4;

// WaitForQuietLine: steps until the waiting count, read at the start of two
// consecutive steps, was the same (at least one step: it returns after one
// when nothing is waiting). Returns false when it gave up after
// kQuietLineMaxSteps steps with the count still moving. Takes no
// characters. A failing read of the count ends it by throwing.
bool waitForQuietLine(SerialLine& line, Waiter& waiter);

// ReadReplyUntil: after each quiet-line wait appends what is waiting to the
// reply; returns the reply as soon as it holds `expected` in any letter
// case, and "" when it still does not after kReplyPasses passes. Failures
// of the line end it by throwing.
std::string readReplyUntil(SerialLine& line, Waiter& waiter, const std::string& expected);

}  // namespace nb
