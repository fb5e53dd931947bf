#pragma once
// Free space of the file system that holds a folder. There are no drive
// letters: the folder itself names the file system.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace nb {

class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    // Free bytes available to this user; nullopt when the folder cannot be
    // queried (missing, unmounted).
    virtual std::optional<std::uint64_t> freeBytes(const std::string& folder) const = 0;
};

class SystemDiskSpace final : public DiskSpace {
public:
    std::optional<std::uint64_t> freeBytes(const std::string& folder) const override;
};

class FakeDiskSpace final : public DiskSpace {
public:
    std::optional<std::uint64_t> freeBytes(const std::string& folder) const override {
        const auto it = byFolder.find(folder);
        if (it != byFolder.end()) return it->second;
        return fallback;
    }
    std::map<std::string, std::optional<std::uint64_t>> byFolder;
    std::optional<std::uint64_t> fallback = 10'000'000'000ULL;
};

}  // namespace nb
