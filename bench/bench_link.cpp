// Throughput of the receive road: cut -> frame checks -> identify -> decode,
// for the largest message of the newer family (NX29 message 26, 7,848 bytes
// framed) and the older family's kind 46 (KR90). Run by hand:
//   bench_link --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>

#include "link/crc16.h"
#include "link/decode.h"
#include "link/identify.h"
#include "link/instrument.h"
#include "link/messagehandler.h"
#include "link/receiveclock.h"
#include "sim/generator.h"

namespace {

using namespace nb;

// Holds one instrument type, the parameters set up for that type, and one framed message from the
// generator. Each benchmark builds its road once as a static, so generating the message is never
// timed.
struct Road {
    int16_t type;
    InstrumentParams params;
    std::string framed;
};

// applyInstrumentType fills params for the type, including the start and end markers and
// ProfileSamples that the road reads later. The interval it takes by reference is not used here,
// and the lambda hands its text back unchanged.
Road makeRoad(int16_t type, int kind) {
    Road r{type, {}, {}};
    int16_t interval = 15;
    applyInstrumentType(type, false, r.params, interval, 0, [](const std::string& d) { return d; });
    r.framed = nb::sim::buildMessage(type, kind, nb::sim::MessageOptions{});
    return r;
}

// Runs the stages in order on the same framed message: cut, header search, frame end check, CRC
// (newer family only), identify, decode. It stops at the first failure or at a kind other than
// expectedKind.
void runRoad(benchmark::State& state, const Road& road, int16_t expectedKind) {
    if (road.framed.empty()) {
        state.SkipWithError("generator gave no message");
        return;
    }
    // The cutter lives across iterations: each one appends the whole message and takes exactly one
    // cut message back out.
    MessageCutter cutter;
    ProfileRecord profile;
    double spr = 1.0;
    for (auto _ : state) {
        cutter.append(road.framed);
        auto cut = cutter.next(road.params.MsgStartMarker, road.params.MsgEndMarker);
        const std::string& m = cut->text;
        // h is the header's position plus one, so the substr below starts at the header itself.
        const long h = m.find(MessageHandler::headerFor(road.type)) + 1;
        bool ok = MessageHandler::frameEndOk(m, road.type);
        const std::string data = m.substr(static_cast<size_t>(h - 1));
        if (isNewerFamily(road.type)) ok = ok && newerFamilyCrcOk(data);
        // The data goes in with one leading space, the same form BM_IdentifyNX29Message26 builds
        // by replacing the first framed byte.
        const Identification id = identifyMessage(" " + data, road.type, 87, spr);
        ok = ok &&
             decodeProfile(id.dataPart, profile.Profile, id.kind, road.type, road.params.ProfileSamples).has_value();
        if (!ok || id.kind != expectedKind) {
            state.SkipWithError("message not accepted");
            break;
        }
        benchmark::DoNotOptimize(profile.Profile.data());
    }
    // One item is one message, and the bytes are the framed size, so the rates read as messages
    // per second and wire bytes per second.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(road.framed.size()));
}

void BM_RoadNX29Message26(benchmark::State& state) {
    static const Road road = makeRoad(kNX29, 1726);
    runRoad(state, road, 1726);
}
BENCHMARK(BM_RoadNX29Message26);

void BM_RoadKR90Kind46(benchmark::State& state) {
    static const Road road = makeRoad(kKR90, 46);
    runRoad(state, road, 46);
}
BENCHMARK(BM_RoadKR90Kind46);

void BM_Crc16Genibus(benchmark::State& state) {
    // The CRC runs over the whole framed text, which is longer than the data part the road checks.
    static const std::string text = nb::sim::buildMessage(kNX29, 1726, nb::sim::MessageOptions{});
    for (auto _ : state) benchmark::DoNotOptimize(crc16Genibus(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Crc16Genibus);

// The stages on their own, to show where the road spends its time.
void BM_IdentifyNX29Message26(benchmark::State& state) {
    static const Road road = makeRoad(kNX29, 1726);
    const std::string text = " " + road.framed.substr(1);
    for (auto _ : state) benchmark::DoNotOptimize(identifyMessage(text, road.type, 87, 1.0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(road.framed.size()));
}
BENCHMARK(BM_IdentifyNX29Message26);

void BM_DecodeNX29Message26(benchmark::State& state) {
    static const Road road = makeRoad(kNX29, 1726);
    // Identifying once, outside the loop, leaves only the decode inside the timing.
    const Identification id = identifyMessage(" " + road.framed.substr(1), road.type, 87, 1.0);
    ProfileRecord profile;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeProfile(id.dataPart, profile.Profile, id.kind, road.type, road.params.ProfileSamples));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(road.framed.size()));
}
BENCHMARK(BM_DecodeNX29Message26);

}  // namespace

BENCHMARK_MAIN();
