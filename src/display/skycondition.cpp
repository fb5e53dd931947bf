/*
 * Turns the sky block of a message into the SkyCondition record and into what the sky panel shows.
 * skyBlockLayout finds where the block sits for a message kind, skyBlockOf cuts it out, and
 * parseSkyCondition fills the amounts and heights. skyPanelView and chooseSkySymbols then turn the
 * record into ten texts and three picture indices. SkyConditionDisplay keeps the last view it
 * built, so symbols carry over between updates, and hands each view to the panel sink. It feeds
 * the sky window only while a window is attached and its check mark is set.
 */
#include "display/skycondition.h"

#include "link/instrument.h"
#include "platform/text.h"

namespace nb {

// Brace order is n, w, l. Kinds 4, 16, 60 and a KR30's 99 have w 3 and l 3 (four groups). Kinds 61
// and 1721 to 1725 have w 3 and l 4. Kinds 1726 and 1728 have w 4 (5-character heights) and l 4.
std::optional<SkyBlockLayout> skyBlockLayout(int16_t kind, int16_t instrumentType) {
    switch (kind) {
    case 4:
    case 16:
    case 60: return SkyBlockLayout{33, 3, 3};
    case 99:
        if (instrumentType == kKR30) return SkyBlockLayout{33, 3, 3};
        return std::nullopt;
    case 61: return SkyBlockLayout{40, 3, 4};
    case 1721:
    case 1724: return SkyBlockLayout{3946, 3, 4};
    case 1722: return SkyBlockLayout{2021, 3, 4};
    case 1723: return SkyBlockLayout{7596, 3, 4};
    case 1725: return SkyBlockLayout{45, 3, 4};
    case 1726: return SkyBlockLayout{7801, 4, 4};
    case 1728: return SkyBlockLayout{50, 4, 4};
    default: return std::nullopt;
    }
}

std::string skyBlockOf(std::string_view text, const SkyBlockLayout& layout) {
    const auto size = static_cast<long>(text.size());
    // mid counts from 1: with 40 characters and n 33 it starts at 8, which leaves characters 8 to
    // 40, the last 33.
    if (size <= layout.n) return std::string(text);
    return mid(text, size - layout.n + 1);
}

std::string missingHeightText(int16_t w) { return w == 4 ? " ////" : " ///"; }

void parseSkyCondition(SkyCondition& layers, std::string_view block, int16_t l, int16_t w) {
    const std::string missing = missingHeightText(w);
    // The record has five layers whatever a caller asks for.
    const int last = l < kSkyLayerCount ? l : kSkyLayerCount - 1;
    // A group is a 3-character amount plus w + 1 height characters. With w 3 a group is 7 long, so
    // layer k's amount starts at 7k + 1 and its height at 7k + 4.
    const long group = static_cast<long>(w) + 4;

    // Layer 4 is preset to amount 0 with the missing-height text, so a layout with l 3 leaves it
    // empty. The loop overwrites it when l is 4.
    layers.Valid = 1;
    layers.Amount[4] = 0;
    layers.Height[4] = missing;

    // The second group's amount decides whether the block holds layers at
    // all (the first group may legitimately read vertical visibility).
    if (!isNumeric(mid(block, group + 1, 3))) {
        for (int k = 0; k <= last; ++k) {
            layers.Amount[static_cast<size_t>(k)] = 0;
            layers.Height[static_cast<size_t>(k)] = missing;
        }
        // Amount -1 on layer 0 marks the whole block missing. The other layers read 0, which the
        // panel shows blank in every mode.
        layers.Amount[0] = -1;
        return;
    }

    for (int k = 0; k <= last; ++k) {
        const long at = group * k + 1;
        // An amount that is no 16-bit whole number (slashes, "9E9", a field
        // cut off by a short message) marks only its own layer as missing:
        // the message must still be plotted and logged.
        const auto value = parseNumber(mid(block, at, 3));
        const auto amount = value ? toInt16(*value) : std::nullopt;
        layers.Amount[static_cast<size_t>(k)] = amount.value_or(int16_t{-1});
        // The height is kept as read, including its leading space or slashes. The panel later
        // shows it only when it is numeric.
        layers.Height[static_cast<size_t>(k)] = mid(block, at + 3, static_cast<long>(w) + 1);
    }
}

std::string formatCloudAmount(int16_t amount, int16_t instrumentType) {
    // Amount 0 and any value not listed, such as 10 or -3, give an empty text.
    switch (amount) {
    case -2: return "Miss";
    case -1: return instrumentType == kKR15 ? "Na" : "Miss";
    case 1:
    case 2: return "FEW";
    case 3:
    case 4: return "SCT";
    case 5:
    case 6:
    case 7: return "BKN";
    case 8: return "OVC";
    case 9: return "VV";
    case 99: return "Na";
    default: return "";
    }
}

namespace {

// Picture index of an amount 0..9: picture 2 is the blank one.
int16_t pictureOf(int16_t amount) { return amount == 2 ? int16_t{1} : amount; }

// Layers 1 to 4 need 1 to 9 oktas for a symbol. Only layer 0 also accepts 0, the empty circle.
bool oktas1to9(int16_t a) { return a >= 1 && a <= 9; }

}  // namespace

std::array<int16_t, kPanelSymbolCount> chooseSkySymbols(const SkyCondition& layers) {
    const auto& a = layers.Amount;
    std::array<int16_t, kPanelSymbolCount> out{kBlankSkySymbol, kBlankSkySymbol, kBlankSkySymbol};
    // Example: amounts {0, 0, 5, 8, 0} take symbol 1 from layer 0 (picture 0) and symbol 2 from
    // layer 3 (picture 8). Symbol 3 stays blank. A layer 0 amount of -1 with layer 1 empty leaves
    // symbol 1 blank.
    if (oktas1to9(a[1]))
        out[0] = pictureOf(a[1]);
    else if (a[0] >= 0 && a[0] <= 9)
        out[0] = pictureOf(a[0]);
    if (oktas1to9(a[3]))
        out[1] = pictureOf(a[3]);
    else if (oktas1to9(a[2]))
        out[1] = pictureOf(a[2]);
    if (oktas1to9(a[4])) out[2] = pictureOf(a[4]);
    return out;
}

SkyPanelView skyPanelView(const SkyCondition& layers, int16_t cloudAmount, int16_t instrumentType,
                          const SkyPanelView& previous) {
    // A record that is not valid gives the blank view, symbols included, whatever `previous`
    // holds.
    if (layers.Valid == 0) return SkyPanelView{};
    SkyPanelView v;
    for (size_t i = 0; i < kSkyLayerCount; ++i) {
        const int16_t a = layers.Amount[i];
        // Any mode other than texts writes the amount as a number and leaves it blank for 0.
        if (cloudAmount == kCloudAmountText)
            v.lblSkyCond[2 * i] = formatCloudAmount(a, instrumentType);
        else
            v.lblSkyCond[2 * i] = a == 0 ? std::string() : std::to_string(a);
        // Only a real height shows: never the missing-height slashes.
        v.lblSkyCond[2 * i + 1] = isNumeric(layers.Height[i]) ? layers.Height[i] : std::string();
    }
    // Outside the symbols mode the last pictures are carried over, not blanked, while the panel
    // keeps them hidden.
    v.imgSky = cloudAmount == kCloudAmountSymbols ? chooseSkySymbols(layers) : previous.imgSky;
    return v;
}

SkyConditionDisplay::SkyConditionDisplay(SkyCondition& layers, const int16_t& cloudAmount,
                                         const int16_t& instrumentType, SkyPanelSink& panel)
    : layers_(layers), cloudAmount_(cloudAmount), instrumentType_(instrumentType), panel_(panel) {}

void SkyConditionDisplay::updateFromMessage(std::string_view text, int16_t kind) {
    // A kind without a layout marks the record not valid, so the panel goes blank.
    if (const auto layout = skyBlockLayout(kind, instrumentType_))
        parseSkyCondition(layers_, skyBlockOf(text, *layout), layout->l, layout->w);
    else
        layers_.Valid = 0;
    updateSkyConditionDisplay();
    // This runs after the panel update, so the window receives the view just built; show stores
    // view_ before handing it on.
    if (windowShown()) window_->upDateSkyCond(layers_, view_);
}

void SkyConditionDisplay::updateSkyConditionDisplay() {
    // Passing view_ as `previous` keeps the shown symbols through modes that do not draw them.
    show(skyPanelView(layers_, cloudAmount_, instrumentType_, view_));
}

void SkyConditionDisplay::clearSkyConditionDisplay() { show(SkyPanelView{}); }

void SkyConditionDisplay::clearPanelAndWindow() {
    clearSkyConditionDisplay();
    if (windowShown()) window_->clearValues();
}

void SkyConditionDisplay::attachSkyWindow(SkyWindowSink& window, const bool& windowChecked) {
    window_ = &window;
    windowChecked_ = &windowChecked;
}

void SkyConditionDisplay::cloudValueChanged(const std::array<std::string, 3>& values) {
    if (windowShown()) window_->setCloudValues(values);
}

void SkyConditionDisplay::cloudTextChanged(const std::array<std::string, 3>& texts) {
    if (windowShown()) window_->setCloudTexts(texts);
}

void SkyConditionDisplay::dateTimeChanged(const std::string& text) {
    if (!windowShown()) return;
    // Leading spaces are stripped; a text of only spaces becomes empty.
    const auto first = text.find_first_not_of(' ');
    window_->setDateTime(first == std::string::npos ? std::string() : text.substr(first));
}

void SkyConditionDisplay::show(const SkyPanelView& view) {
    view_ = view;
    panel_.showSkyPanel(view_);
}

}  // namespace nb
