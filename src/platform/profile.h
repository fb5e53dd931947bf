#pragma once
// Private-profile (INI) files as the settings have always been kept: one
// "[section]" per block, "key=value" lines, section and key names matched
// without regard to case. Everything we do not own (other sections, comments,
// unknown lines) stays where it is; a key we change is replaced on its own
// line, a new key goes to the end of its section. Values are plain Latin-1
// bytes: nothing is escaped. Lines end in CR LF when written; CR LF or LF are
// read. QSettings is not used because it escapes and reorders.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nb {

// The read buffer of the classic profile call: 2,048 characters including the
// terminator, so a value comes back cut to 2,047.
constexpr std::size_t kProfileBufferSize = 2048;

// The text of a profile file held in memory while keys are read or changed.
class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(const std::string& bytes);

    // The value of `key` in `section`, blanks around it removed and one pair of
    // matching surrounding quotes stripped; nullopt when the section or key is
    // absent. The first occurrence wins.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

    // Replaces the first line of `key` in `section`, or adds it after the last
    // entry of the section; creates the section at the end when it is missing.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    // The whole file, every line ended by CR LF.
    std::string bytes() const;

private:
    // Index of the header line of `section`, or -1.
    long findSection(const std::string& section) const;
    std::vector<std::string> lines_;
};

// One profile file on disk, addressed like the classic calls.
class ProfileFile {
public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // ReadIniString semantics: a missing file, section or key yields `def`; a
    // key with an empty value yields ""; a value is cut to bufferSize - 1.
    // A file that exists but cannot be read yields `def` as well, and the
    // reason is left in lastError().
    std::string readString(const std::string& section, const std::string& key, const std::string& def,
                           std::size_t bufferSize = kProfileBufferSize) const;

    // Writes one key (read, change, write back). Returns false with the reason
    // in lastError() when the file could not be written.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);

    // Whole-document access for callers that change many keys at once.
    // load() gives an empty document for a missing file and nullopt when the
    // file cannot be read or what stands at the path is no regular file (a
    // named pipe is refused at once, never waited on).
    std::optional<ProfileDocument> load() const;
    // Writes through a temporary file and a rename, so a crash in the middle
    // never leaves half a settings file. The temporary file is made afresh
    // under a name nobody can know beforehand ("<file>.tmp.XXXXXX", mkstemp)
    // beside the file, and is gone again however the save ends (see
    // PendingFile); copies an earlier, killed save left are removed. Where
    // the path is a symbolic link the file it leads to is written and the
    // link stays. Refuses a path where something other than a regular file
    // stands, and leaves a file the user may not write as it is. Creates the
    // settings folder when missing.
    bool save(const ProfileDocument& doc);

    const std::string& lastError() const { return lastError_; }

private:
    std::string path_;
    mutable std::string lastError_;
};

}  // namespace nb
