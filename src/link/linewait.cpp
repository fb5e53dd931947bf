#include "link/linewait.h"

#include "platform/text.h"

namespace nb {

bool waitForQuietLine(SerialLine& line, Waiter& waiter) {
    int16_t current = 0;
    for (int step = 0; step < kQuietLineMaxSteps; ++step) {
        const int16_t previous = current;
        current = line.inBufferCount();
        // The waiter's step is a timer, not a reading of the wall clock, so
        // midnight needs no care here.
        waiter.waitStep(1000);
        if (previous == current) return true;
    }
    return false;
}

std::string readReplyUntil(SerialLine& line, Waiter& waiter, const std::string& expected) {
    const std::string wanted = toUpper(expected);
    std::string reply;
    for (int pass = 0; pass < kReplyPasses; ++pass) {
        waitForQuietLine(line, waiter);
        reply += line.input();
        if (toUpper(reply).find(wanted) != std::string::npos) return reply;
    }
    return std::string();
}

}  // namespace nb
