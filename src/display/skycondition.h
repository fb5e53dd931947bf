#pragma once
// Sky condition: cutting the sky block out of a message, parsing it into the
// SkyCondition record, and what the main window's sky panel (fraSkyCond)
// shows of it: ten texts and three symbols. Everything here is plain logic;
// the panel widget (skypanel.h) only shows a SkyPanelView.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/skylayers.h"

namespace nb {

// Where the sky block sits in a message of one kind: the last `n` characters
// of the message text (frame end included), groups of w + 4 characters (a
// 3-character amount and a (w + 1)-character height), `l` the last group read.
struct SkyBlockLayout {
    long n = 0;
    int16_t w = 3;
    int16_t l = 3;
};

// The block layout of a message kind; nullopt for kinds without a block.
// Kind 99 carries one only from a KR30.
std::optional<SkyBlockLayout> skyBlockLayout(int16_t kind, int16_t instrumentType);

// The last n characters of the message, or the whole message when shorter.
std::string skyBlockOf(std::string_view text, const SkyBlockLayout& layout);

// " ////" for 5-character heights (w = 4), else " ///".
std::string missingHeightText(int16_t w);

// ParseSkyCondition: fills `layers` from one block. When the second group's
// amount is not numeric, all layers are missing (layer 0 amount -1). Any
// other amount that cannot be read as a 16-bit whole number becomes -1 for
// its layer alone; the rest of the block is still read.
void parseSkyCondition(SkyCondition& layers, std::string_view block, int16_t l, int16_t w);

// FormatCloudAmount: "FEW", "SCT", "BKN", "OVC", "VV", "Na", "Miss" or "".
// A missing amount (-1) reads "Na" on a KR15, "Miss" on the others.
std::string formatCloudAmount(int16_t amount, int16_t instrumentType);

// Symbol pictures by index 0..9 (see skysymbols.h); index 2 is the blank one
// and amount 2 is shown with picture 1.
constexpr int16_t kBlankSkySymbol = 2;
constexpr int kSkySymbolCount = 10;
constexpr int kPanelSymbolCount = 3;

// The three panel symbols imgSky(1..3) as picture indices. Symbol 1 stands
// for layers 0 and 1, symbol 2 for layers 2 and 3, symbol 3 for layer 4; a
// shared symbol shows its second layer when that has 1..9 oktas, otherwise
// its first, and only layer 0 can show the empty circle.
std::array<int16_t, kPanelSymbolCount> chooseSkySymbols(const SkyCondition& layers);

// What fraSkyCond shows: lblSkyCond(0..9) (amount of layer i at 2i, height at
// 2i + 1) and the picture index of each of imgSky(1..3).
struct SkyPanelView {
    std::array<std::string, 2 * kSkyLayerCount> lblSkyCond{};
    std::array<int16_t, kPanelSymbolCount> imgSky{kBlankSkySymbol, kBlankSkySymbol, kBlankSkySymbol};
    bool operator==(const SkyPanelView&) const = default;
};

// Display modes of the setting Cloud_Amount: 0 numbers, 1 texts, 2 symbols
// and numbers. Any other value (an edited settings file) shows numbers.
constexpr int16_t kCloudAmountNumbers = 0;
constexpr int16_t kCloudAmountText = 1;
constexpr int16_t kCloudAmountSymbols = 2;

// The panel for a parsed record in one display mode (blank when not valid).
// Outside the symbols mode the symbols stay as they were: pass `previous`.
SkyPanelView skyPanelView(const SkyCondition& layers, int16_t cloudAmount, int16_t instrumentType,
                          const SkyPanelView& previous = {});

// The main window's sky panel: shows each new view.
class SkyPanelSink {
public:
    virtual ~SkyPanelSink() = default;
    virtual void showSkyPanel(const SkyPanelView& view) = 0;
};

// The separate sky-condition window (skywindow.h), as far as the main window
// feeds it. Until one is attached every mirror below does nothing.
class SkyWindowSink {
public:
    virtual ~SkyWindowSink() = default;
    // UpDateSkyCond: the new record and the main panel's texts.
    virtual void upDateSkyCond(const SkyCondition& layers, const SkyPanelView& panel) = 0;
    // ClearValues: the window's three values and its sky texts and symbols.
    virtual void clearValues() = 0;
    // The mirrors of the main window's CloudValue(0..2), lblCloudtext(0..2)
    // and lblDateTime captions.
    virtual void setCloudValues(const std::array<std::string, 3>& values) = 0;
    virtual void setCloudTexts(const std::array<std::string, 3>& texts) = 0;
    virtual void setDateTime(const std::string& text) = 0;
};

// The sky step of the instant values, the main panel's state and the mirrors
// into the sky-condition window. The display mode and the instrument type
// are read through references into the settings at every call, so a change
// of either shows at the next update without telling this object.
class SkyConditionDisplay {
public:
    SkyConditionDisplay(SkyCondition& layers, const int16_t& cloudAmount, const int16_t& instrumentType,
                        SkyPanelSink& panel);

    // The last step of UpdateInstantValues: cut and parse the block of a
    // message of `kind` (or mark the record not valid), redraw the panel and
    // feed a shown sky window.
    void updateFromMessage(std::string_view text, int16_t kind);

    // UpdateSkyConditionDisplay: the panel from the record in the current mode.
    void updateSkyConditionDisplay();
    // ClearSkyConditionDisplay: all ten texts and the three symbols blank.
    void clearSkyConditionDisplay();
    // The sky part of ClearInstantValues: the panel blank, and a shown sky
    // window's values cleared.
    void clearPanelAndWindow();

    const SkyPanelView& view() const { return view_; }
    const SkyCondition& layers() const { return layers_; }

    // The sky window and the check mark of mnuSkyCond (true while the window
    // is shown). Optional: without them the mirrors do nothing.
    void attachSkyWindow(SkyWindowSink& window, const bool& windowChecked);

    // Mirrors of the main window's value, label and date-time captions; each
    // does nothing unless the sky window is shown.
    void cloudValueChanged(const std::array<std::string, 3>& values);
    void cloudTextChanged(const std::array<std::string, 3>& texts);
    void dateTimeChanged(const std::string& text);

private:
    bool windowShown() const { return window_ && windowChecked_ && *windowChecked_; }
    void show(const SkyPanelView& view);

    SkyCondition& layers_;
    const int16_t& cloudAmount_;
    const int16_t& instrumentType_;
    SkyPanelSink& panel_;
    SkyPanelView view_;
    SkyWindowSink* window_ = nullptr;
    const bool* windowChecked_ = nullptr;
};

// Stands before the sky-condition window for the logic: when a message
// brings a new sky it only waits, and the window gets the newest sky when it
// shows its values (show), so a file playing many messages a frame redraws
// the window's sky once a frame. Anything else comes through in order,
// after the sky that waits.
class HeldSkyWindow final : public SkyWindowSink {
public:
    // `sky` holds the newest sky; `windowShown` is the check mark of
    // mnuSkyCond; `changed`: a new sky waits to be shown.
    HeldSkyWindow(SkyWindowSink& window, const SkyConditionDisplay& sky, const bool& windowShown,
                  std::function<void()> changed)
        : window_(window), sky_(sky), windowShown_(windowShown), changed_(std::move(changed)) {}

    void upDateSkyCond(const SkyCondition&, const SkyPanelView&) override {
        waiting_ = true;
        if (changed_) changed_();
    }
    void clearValues() override {
        show();
        window_.clearValues();
    }
    void setCloudValues(const std::array<std::string, 3>& values) override {
        show();
        window_.setCloudValues(values);
    }
    void setCloudTexts(const std::array<std::string, 3>& texts) override {
        show();
        window_.setCloudTexts(texts);
    }
    void setDateTime(const std::string& text) override {
        show();
        window_.setDateTime(text);
    }
    // The newest sky to a shown window, when one waits. A window hidden
    // meanwhile is given the newest sky whole when it is shown again.
    void show() {
        if (!waiting_) return;
        waiting_ = false;
        if (windowShown_) window_.upDateSkyCond(sky_.layers(), sky_.view());
    }

private:
    SkyWindowSink& window_;
    const SkyConditionDisplay& sky_;
    const bool& windowShown_;
    std::function<void()> changed_;
    bool waiting_ = false;
};

}  // namespace nb
