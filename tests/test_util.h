#pragma once
// Helpers several test programs share: whole files as bytes, a call run in a
// child process under a deadline, environment variables that are put back,
// the folder tree the program runs in, and a Panels fake that keeps what each
// panel last showed.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "link/panels.h"

namespace nb::testutil {

// The whole file byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The names in a folder, sorted; empty when there is no such folder.
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces the file with exactly these bytes (no line-end translation).
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// For as long as it lives, files of this process cannot grow beyond `bytes`:
// a write that crosses the limit is cut short and the next one fails with
// EFBIG, as on a disk that fills up in the middle of a record (SIGXFSZ is
// ignored meanwhile, as the program itself does).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit l = saved_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

// A line of at most one character before a message's last line would end
// its record early when the message is read back from a log file.
inline bool hasShortInnerLine(const std::string& text) {
    std::vector<std::size_t> lengths;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t j = text.find('\r', i);
        if (j == std::string::npos) {
            lengths.push_back(text.size() - i);
            break;
        }
        lengths.push_back(j - i);
        i = j + 1;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    for (std::size_t k = 0; k + 1 < lengths.size(); ++k)
        if (lengths[k] <= 1) return true;
    return false;
}

// A fresh folder under the temp folder, removed with all it holds, names that
// are not UTF-8 included (QTemporaryDir leaves those behind).
class ByteNamedTempDir {
public:
    ByteNamedTempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "nubiron-test-XXXXXX").string();
        if (::mkdtemp(templ.data())) path_ = templ;
    }
    ~ByteNamedTempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ByteNamedTempDir(const ByteNamedTempDir&) = delete;
    ByteNamedTempDir& operator=(const ByteNamedTempDir&) = delete;
    bool isValid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A stand-in for an external program (the zip program): an executable script
// at `path` that records each argument it gets, byte for byte and ended by a
// NUL, in "<path>.args", and its session id in "<path>.sid".
inline void writeArgumentRecorder(const std::string& path) {
    writeFile(path,
              "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.part\"\n"
              "cut -d' ' -f6 /proc/$$/stat > \"$0.sid\"\n"
              "mv \"$0.part\" \"$0.args\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The arguments the recorder at `path` got; nullopt when it has not run
// within the deadline.
inline std::optional<std::vector<std::string>> waitForRecordedArguments(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(path + ".args")) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> args;
    const std::string bytes = readFile(path + ".args");
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t end = bytes.find('\0', i);
        if (end == std::string::npos) break;
        args.push_back(bytes.substr(i, end - i));
        i = end + 1;
    }
    return args;
}

// Runs `body` in a child process and gives back the text it returned; nullopt
// when it has not returned within `limit`, and the child is then killed. A
// call that could wait for ever (an open of a named pipe) fails the test this
// way instead of holding the test program. What `body` does to files is seen
// by the caller; what it does to memory is not.
inline std::optional<std::string> inChildWithin(const std::function<std::string()>& body,
                                                std::chrono::seconds limit = std::chrono::seconds(30)) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(out[0]);
        const std::string result = body();
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(out[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0) result.append(buf, static_cast<std::size_t>(n));
        else ended = n == 0 || errno != EINTR;
    }
    ::close(out[0]);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!ended || !WIFEXITED(status)) return std::nullopt;
    return result;
}

// An ordinary user a child process can run as: this one when the tests run
// as an ordinary user, "nobody" when they run as root (who may write any
// file, so a write protection shows nothing for root); nullopt when root has
// no such user. Looked up here, in the parent: a forked child of a program
// with threads must not.
struct OrdinaryUser {
    uid_t uid;
    gid_t gid;

    static std::optional<OrdinaryUser> find() {
        if (::geteuid() != 0) return OrdinaryUser{::geteuid(), ::getegid()};
        const passwd* pw = ::getpwnam("nobody");
        if (!pw || pw->pw_uid == 0) return std::nullopt;
        return OrdinaryUser{pw->pw_uid, pw->pw_gid};
    }
    // In a child: becomes this user (nothing to do when it is one already).
    bool become() const {
        if (::geteuid() == uid) return true;
        return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
    }
    // Gives `root` and all below it to this user.
    void own(const std::string& root) const {
        if (::geteuid() != 0) return;
        std::error_code ec;
        [[maybe_unused]] int rc = ::lchown(root.c_str(), uid, gid);
        for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec))
            rc = ::lchown(e.path().c_str(), uid, gid);
    }
};

// Sets an environment variable for as long as it lives, then restores the
// earlier value or absence, so one test's folders never leak into the next.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_) setenv(name_.c_str(), saved_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// The folders the program is pointed at under a fresh root: settings under
// config/nubiron (XDG_CONFIG_HOME=config), instance locks under run
// (XDG_RUNTIME_DIR=run) and log files under logs.
struct ProgramFolders {
    explicit ProgramFolders(const std::string& root)
        : config(root + "/config"), run(root + "/run"), logs(root + "/logs") {
        std::filesystem::create_directories(config + "/nubiron");
        std::filesystem::create_directories(run);
        std::filesystem::create_directories(logs);
    }
    std::string settingsFile(const std::string& name = "NUBIRON1.INI") const { return config + "/nubiron/" + name; }

    // A first settings file that opens port 1 on `port` for `model` and logs
    // into the logs folder; `extra` lines go into the main section.
    void writeLoggingSettings(int model, const std::string& port, const std::string& extra = {}) const {
        writeFile(settingsFile(), "[NUBIRON]\r\nPort_open=1\r\nLog_on=1\r\nCEILOMETER=" + std::to_string(model) +
                                      "\r\nLog_File_Path=" + logs + "\r\n" + extra + "[Ports]\r\nCOM1=" + port +
                                      "\r\n");
    }

    std::string config, run, logs;
};

// Keeps each panel's last text and colour under its name ("Log", "Errors",
// "Status", "Action", "Battery"), every errors and action text in order, and
// the busy pointer as a balance of set and restore calls.
class KeyedPanels : public Panels {
public:
    void setLogPanel(const std::string& t, Colour c) override { set("Log", t, c); }
    void setErrorsPanel(const std::string& t, Colour c) override {
        set("Errors", t, c);
        errorsHistory.push_back(t);
    }
    void setStatusPanel(const std::string& t, Colour c) override { set("Status", t, c); }
    void setActionPanel(const std::string& t, Colour c) override {
        set("Action", t, c);
        actionsHistory.push_back(t);
    }
    void setBatteryPanel(const std::string& t, Colour c) override { set("Battery", t, c); }
    std::string logPanelText() const override { return text("Log"); }
    std::string errorsPanelText() const override { return text("Errors"); }
    std::string statusPanelText() const override { return text("Status"); }
    void setHourglass() override { ++hourglass; }
    void restoreMousePointer() override { --hourglass; }

    std::string text(const std::string& panel) const {
        auto it = texts.find(panel);
        return it == texts.end() ? std::string() : it->second;
    }
    std::map<std::string, std::string> texts;
    std::map<std::string, Colour> colours;
    std::vector<std::string> errorsHistory;
    std::vector<std::string> actionsHistory;
    int hourglass = 0;

private:
    void set(const std::string& panel, const std::string& t, Colour c) {
        texts[panel] = t;
        colours[panel] = c;
    }
};

}  // namespace nb::testutil
