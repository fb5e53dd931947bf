#include "platform/profile.h"

#include "platform/pendingfile.h"
#include "platform/text.h"
#include "platform/userfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace nb {

namespace {

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

bool sameName(std::string_view a, std::string_view b) { return toLower(a) == toLower(b); }

// "[name]" lines; the name is what stands between the brackets, trimmed.
std::optional<std::string> sectionName(const std::string& line) {
    const std::string t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const size_t close = t.find(']');
    if (close == std::string::npos) return trim(std::string_view(t).substr(1));
    return trim(std::string_view(t).substr(1, close - 1));
}

bool isComment(const std::string& line) {
    const std::string t = trim(line);
    return !t.empty() && t.front() == ';';
}

// Key of a "key=value" line, or nullopt for comments and other lines.
std::optional<std::string> keyOf(const std::string& line) {
    if (isComment(line)) return std::nullopt;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(std::string_view(line).substr(0, eq));
}

}  // namespace

ProfileDocument::ProfileDocument(const std::string& bytes) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t nl = bytes.find('\n', start);
        const bool last = nl == std::string::npos;
        if (last) nl = bytes.size();
        std::string line = bytes.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        start = nl + 1;
    }
}

long ProfileDocument::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i]);
        if (name && sameName(*name, section)) return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> ProfileDocument::value(const std::string& section, const std::string& key) const {
    const long header = findSection(section);
    if (header < 0) return std::nullopt;
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
        if (sectionName(lines_[i])) break;
        const auto k = keyOf(lines_[i]);
        if (!k || !sameName(*k, key)) continue;
        std::string v = trim(std::string_view(lines_[i]).substr(lines_[i].find('=') + 1));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return std::nullopt;
}

void ProfileDocument::setValue(const std::string& section, const std::string& key, const std::string& value) {
    const std::string line = key + "=" + value;
    const long header = findSection(section);
    if (header < 0) {
        lines_.push_back("[" + section + "]");
        lines_.push_back(line);
        return;
    }
    size_t lastEntry = static_cast<size_t>(header);
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
        if (sectionName(lines_[i])) break;
        const auto k = keyOf(lines_[i]);
        if (k && sameName(*k, key)) {
            lines_[i] = line;
            return;
        }
        if (!trim(lines_[i]).empty()) lastEntry = i;
    }
    lines_.insert(lines_.begin() + static_cast<long>(lastEntry) + 1, line);
}

std::string ProfileDocument::bytes() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::optional<ProfileDocument> ProfileFile::load() const {
    // Opened as every file named by path is: at once, and only a regular
    // file. A named pipe at the settings file would otherwise hold start-up
    // (or a save, or the port's device lookup) until someone writes to it.
    std::string bytes;
    try {
        if (!userFileExists(path_)) return ProfileDocument();
        const int fd = openUserFile(path_, O_RDONLY);
        char buf[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int err = errno;
                ::close(fd);
                throw fileError(err, path_);
            }
            if (n == 0) break;
            bytes.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
    } catch (const RuntimeError& e) {
        lastError_ = e.what();
        return std::nullopt;
    }
    return ProfileDocument(bytes);
}

std::string ProfileFile::readString(const std::string& section, const std::string& key, const std::string& def,
                                    std::size_t bufferSize) const {
    const auto doc = load();
    std::string v = def;
    if (doc) {
        if (auto found = doc->value(section, key)) v = *found;
    }
    if (bufferSize == 0) return {};
    if (v.size() > bufferSize - 1) v.resize(bufferSize - 1);
    return v;
}

bool ProfileFile::save(const ProfileDocument& doc) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path own(path_);
    if (own.has_parent_path()) fs::create_directories(own.parent_path(), ec);
    // A settings file that is a link (a dotfiles folder keeps the real one)
    // is written where the link leads; the link stays as it is. The rename
    // below would otherwise put a file of its own in the link's place.
    std::string target;
    // The rename would also put a file in place of whatever stands there: a
    // pipe, a device or a folder is left alone and refused. An existing file
    // keeps its permissions (an operator may have opened it to a group); a
    // new one is the user's own, as mkostemp makes it.
    mode_t mode = 0600;
    try {
        target = followLinks(path_);
        if (userFileExists(target)) {
            // The rename needs only the folder's permission; the file's own
            // says whether the user means it to be written. One they made
            // read-only stays as it is.
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
                lastError_ = "Cannot write " + target + ": " + std::strerror(errno);
                return false;
            }
            struct stat st {};
            if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 0777;
        }
    } catch (const RuntimeError& e) {
        lastError_ = e.what();
        return false;
    }
    // A save that was killed outright (SIGKILL, a power cut) left its copy
    // behind. Only such copies go: this user's regular files under this
    // name that nobody holds (a save in progress holds its own).
    const std::string prefix = target + ".tmp.";
    PendingFile::removeLeftovers(prefix);
    // A name of its own, made here and now: no one can have put a pipe or a
    // link there beforehand, and two saves never share one. However the save
    // ends, the copy goes with it (a signal that ends the program included).
    PendingFile tmp(prefix);
    auto fail = [&](int err) {
        lastError_ = "Cannot write " + target + ": " + std::strerror(err);
        return false;
    };
    if (!tmp.ok()) return fail(tmp.error());
    // Should this fail, the file is only the user's own: never wider than meant.
    if (mode != 0600) (void)::fchmod(tmp.fd(), mode);
    const std::string data = doc.bytes();
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(tmp.fd(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    if (::fsync(tmp.fd()) != 0) return fail(errno);
    if (!tmp.replace(target)) return fail(tmp.error());
    return true;
}

bool ProfileFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    auto doc = load();
    if (!doc) return false;
    doc->setValue(section, key, value);
    return save(*doc);
}

}  // namespace nb
