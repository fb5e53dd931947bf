#pragma once
// fraValues' caption and colour. The axes name the unit in it and the
// instant values write it, so it is a record both hold rather than a call
// from one to the other.
#include <string>

#include "platform/palette.h"

namespace nb {

struct ValuesFrame {
    std::string caption = "Instant Values [ft]";
    Colour colour = kColourBlack;
};

}  // namespace nb
