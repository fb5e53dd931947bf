#pragma once
// Stand-ins for what the message road reaches above the link. Each records
// what it was asked; `calls` keeps the order of the handler's main steps
// ("instant", "plot", "profile", "cloudhit", "log", "init:<string>"), and a
// test that needs a step to fail or to do more sets the matching `on...`.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/messageroad.h"
#include "model/graphstate.h"
#include "model/menustate.h"

namespace nb::testutil {

struct FakeValuesPanel final : ValuesPanel {
    explicit FakeValuesPanel(std::vector<std::string>& c) : calls(c) {}
    void updateInstantValues(const std::string& framed) override {
        calls.push_back("instant");
        if (onUpdate) onUpdate(framed);
    }
    std::string cloudValueCaption(size_t i) const override { return "0100" + std::to_string(i); }
    std::string cloudTextCaption(size_t) const override { return "Cloud Height 1"; }
    const std::string& valuesCaption() const override { return frame; }
    void setValuesFrame(const std::string& caption, Colour colour) override {
        frame = caption;
        frameColour = colour;
    }
    void setDateTime(const std::string& caption, Colour colour) override {
        dateTime = caption;
        dateTimeColour = colour;
    }

    std::vector<std::string>& calls;
    std::function<void(const std::string&)> onUpdate;
    std::string frame = "Instant Values [ft]", dateTime;
    Colour frameColour = -1, dateTimeColour = -1;
};

struct FakeGraphs final : MessageGraphs {
    explicit FakeGraphs(std::vector<std::string>& c) : calls(c) {}
    void plotGraphColumn(const ProfileRecord& slot) override {
        calls.push_back("plot");
        plottedValid = slot.Valid;
        plottedFirst = slot.Profile.empty() ? 0 : slot.Profile[0];
        if (onPlot) onPlot(slot);
    }
    void redrawBackscatterProfile() override { calls.push_back("profile"); }
    void showCloudHitView() override { calls.push_back("cloudhit"); }
    // Interval learning asks for these on any message, rejected ones too:
    // counted apart from `calls`.
    void redrawAxisLabels(bool, bool) override { ++axisRedraws; }
    void formResize() override { ++layouts; }

    std::vector<std::string>& calls;
    std::function<void(const ProfileRecord&)> onPlot;
    int16_t plottedValid = 99;
    int32_t plottedFirst = 0;
    int axisRedraws = 0, layouts = 0;
};

struct FakeMessageLog final : MessageLog {
    explicit FakeMessageLog(std::vector<std::string>& c) : calls(c) {}
    bool loggingOn() const override { return on; }
    void appendStatusLog(const std::string& bytes) override { statusText += bytes; }
    bool logOk() const override { return ok; }
    bool takeStatusLogFailure() override { return std::exchange(statusLogFailed, false); }
    void writeMessageToLog(const std::string& framed) override {
        calls.push_back("log");
        logged.push_back(framed);
    }
    void rollLogSliceIfDue() override { ++rolls; }
    long long logDriveFreeBytes() const override { return freeBytes; }

    std::vector<std::string>& calls;
    bool on = true, ok = true, statusLogFailed = false;
    std::vector<std::string> logged;
    std::string statusText;
    int rolls = 0;
    long long freeBytes = 100000000;
};

struct FakeModem final : ModemDialogue {
    explicit FakeModem(std::vector<std::string>& c) : calls(c) {}
    void sendModemInit(const std::string& init) override {
        calls.push_back("init:" + init);
        if (onSend) onSend(init);
    }
    std::vector<std::string>& calls;
    std::function<void(const std::string&)> onSend;
};

struct FakeStatusRequest final : StatusRequest {
    void requestStatusMessage() override { ++requests; }
    int requests = 0;
};

struct FakePlaybackGate final : PlaybackGate {
    bool playing() const override { return on; }
    bool on = false;
};

// Keeps every message handed to it, or hands it on when `onMessage` is set.
struct FakeSink final : MessageSink {
    void handleMessage(const std::string& framed) override {
        if (onMessage)
            onMessage(framed);
        else
            handed.push_back(framed);
    }
    std::vector<std::string> handed;
    std::function<void(const std::string&)> onMessage;
};

// All of the road's fakes over one call list.
struct RoadFakes {
    std::vector<std::string> calls;
    FakeValuesPanel values{calls};
    FakeGraphs graphs{calls};
    FakeMessageLog log{calls};
    FakeModem modem{calls};
    FakeStatusRequest enquiry;
    FakePlaybackGate playback;
    MenuState menus;
    GraphState graph;
};

}  // namespace nb::testutil
