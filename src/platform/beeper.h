#pragma once
// The system beep: the alarm of the Status panel and the shared error box
// sound it. Tests count beeps with the fake instead of making noise.
namespace nb {

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

// The desktop's own beep (QApplication::beep).
class SystemBeeper final : public Beeper {
public:
    void beep() override;
};

class CountingBeeper final : public Beeper {
public:
    void beep() override { ++count; }
    int count = 0;
};

}  // namespace nb
