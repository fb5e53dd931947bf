// Digests of what reading and decoding make of recorded files, to prove that
// a change to the reader, identification, decoding or the per-record path of
// playback altered nothing: run it before and after and compare the output.
//   playdigest            the day file and the mixed files
//   playdigest -v         also one line per record
// The day file is played through headless playback (every sample, position,
// kind, panel text, instant value and the graph's pixels); the mixed files
// (every model's messages, old-style time lines, noise and over-long records
// spread over several blocks of the reader) through the reader,
// identification and decoding alone.
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/statusbar.h"
#include "dayfile.h"
#include "playrig.h"
#include "display/canvas.h"
#include "display/instantvalues.h"
#include "display/timeheightgraph.h"
#include "files/playback.h"
#include "link/decode.h"
#include "link/identify.h"
#include "link/messagewindow.h"
#include "model/graphstate.h"
#include "model/records.h"
#include "platform/clock.h"
#include "platform/waiter.h"

using namespace nb;

namespace {

bool verbose = false;

// FNV-1a, 64 bits.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    void text(const std::string& s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
};

// The playback rig with a digest of every played record and every message.
struct Rig : bench::Rig {
    Digest d;
    int records = 0;

    Rig() {
        afterColumn = [this](const ProfileRecord& r) {
            const int n = playback.state().OfflineMsgNumber;
            Digest one;
            one.value(n);
            one.value(playback.state().OfflineMsgPos.at(n));
            one.value(msg.MessageTime.value);
            one.value(msg.MsgType);
            one.value(msg.SamplesPerRow);
            one.value(r.Valid);
            one.bytes(r.Profile.data(), sizeof r.Profile);
            one.text(panels.errorsPanelText());
            for (const std::string& c : values.captions.CloudValue) one.text(c);
            if (verbose) std::printf("day %d %016llx\n", n, static_cast<unsigned long long>(one.h));
            d.value(one.h);
            ++records;
        };
        onMessage = [this](const std::string& text) { d.text(text); };
    }
};

void digestDayFile() {
    Rig rig;
    rig.playback.openSelection(bench::dayFile().path);
    const QImage& image = rig.pic.image();
    Digest pixels;
    for (int y = 0; y < image.height(); ++y)
        pixels.bytes(image.constScanLine(y), static_cast<std::size_t>(image.bytesPerLine()));
    rig.d.text(rig.window.text());
    std::printf("day file: %d records, digest %016llx, pixels %016llx\n", rig.records,
                static_cast<unsigned long long>(rig.d.h), static_cast<unsigned long long>(pixels.h));
    rig.playback.closeOfflineFile();
}

// Several blocks of the reader's worth of every message the model sends,
// with an old-style time line before some, noise between some and now and
// then a record too long to be one.
std::string mixedFile(int16_t type) {
    const OleDate t0 = OleDate::fromParts(2026, 12, 14, 0, 0, 0);
    std::string file = headerLines(t0);
    const auto catalogue = sim::messageCatalogue(type);
    for (int i = 0; file.size() < 3'500'000; ++i) {
        const auto& entry = catalogue[static_cast<std::size_t>(i) % catalogue.size()];
        sim::MessageOptions o;
        o.variant = entry.variant;
        o.seed = static_cast<uint32_t>(i + 1);
        o.timeSeconds = 15.0 * i;
        o.metres = i % 5 == 0;
        std::string message = sim::buildMessage(type, entry.kind, o);
        if (message.empty()) continue;
        if (i % 13 == 5) file += "noise without a stamp\r\n";
        if (i % 97 == 50) file += logRecord(addSeconds(t0, 15LL * i), std::string(10001, 'a') + "\r\n");
        if (i % 7 == 3)
            file += "= 12:" + std::to_string(10 + i % 50) + ":05\r\n" + message.substr(1) + "\r\n";
        else
            file += logRecord(addSeconds(t0, 15LL * i), message);
    }
    return file + trailerLine(t0);
}

void digestMixedFile(const QTemporaryDir& dir, int16_t type) {
    const std::string path = dir.path().toStdString() + "/MIX" + std::to_string(type) + ".DAT";
    {
        const std::string bytes = mixedFile(type);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    OfflineReader reader(type);
    reader.openPlaybackFile(path);
    std::vector<int32_t> profile(kProfileEntries);
    Digest d;
    int records = 0;
    std::string message;
    OleDate stamp{};
    int64_t position = 0;
    double samplesPerRow = 1.0;
    for (;;) {
        const int16_t result = reader.readNextMessage(message, stamp, position);
        Digest one;
        one.value(result);
        one.value(position);
        for (const std::string& r : reader.takeReports()) one.text(r);
        if (result == kOfflineNone) {
            d.value(one.h);
            break;
        }
        one.value(stamp.value);
        one.text(message);
        const bool accepted = prepareOfflineMessage(type, message);
        one.value(accepted);
        if (accepted) {
            const Identification id = identifyMessage(message, type, 87, samplesPerRow);
            samplesPerRow = id.samplesPerRow;
            std::fill(profile.begin(), profile.end(), 0x5a5a5a5a);
            const bool ok = decodeProfile(id.dataPart, profile, id.kind, type, 2048).has_value();
            one.value(id.kind);
            one.text(id.dataPart);
            one.text(id.panelText);
            one.value(id.samplesPerRow);
            one.value(ok);
            one.bytes(profile.data(), profile.size() * sizeof(int32_t));
        }
        if (verbose) std::printf("%d %d %016llx\n", type, records, static_cast<unsigned long long>(one.h));
        d.value(one.h);
        ++records;
    }
    std::printf("mixed %d: %d records, digest %016llx\n", type, records, static_cast<unsigned long long>(d.h));
}

}  // namespace

int main(int argc, char** argv) {
    verbose = argc > 1 && std::strcmp(argv[1], "-v") == 0;
    digestDayFile();
    QTemporaryDir dir;
    for (int16_t type : {kKR90, kKR30, kKR15, kNX17, kNX29, kMV66}) digestMixedFile(dir, type);
    return 0;
}
