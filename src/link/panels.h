#pragma once
// Where the link and every other part report to the operator: the keyed
// status-bar panels, the received-message text and the busy pointer. The main
// window implements it; tests use a recording fake. Colours are colour
// values (kColourRed, kColourBlack), never palette indices.
#include <string>

#include "platform/palette.h"

namespace nb {

class Panels {
public:
    virtual ~Panels() = default;
    virtual void setLogPanel(const std::string& text, Colour colour) = 0;
    virtual void setErrorsPanel(const std::string& text, Colour colour) = 0;
    virtual void setStatusPanel(const std::string& text, Colour colour) = 0;
    virtual void setActionPanel(const std::string& text, Colour colour) = 0;
    virtual void setBatteryPanel(const std::string& text, Colour colour) = 0;
    virtual std::string logPanelText() const = 0;
    virtual std::string errorsPanelText() const = 0;
    virtual std::string statusPanelText() const = 0;
    virtual void setHourglass() = 0;
    virtual void restoreMousePointer() = 0;
};

}  // namespace nb
