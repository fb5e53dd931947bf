#include "platform/diskspace.h"

#include <filesystem>

namespace nb {

std::optional<std::uint64_t> SystemDiskSpace::freeBytes(const std::string& folder) const {
    // The system call would read the name only up to a NUL and answer for
    // another folder.
    if (folder.find('\0') != std::string::npos) return std::nullopt;
    std::error_code ec;
    const auto info = std::filesystem::space(folder.empty() ? std::string(".") : folder, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(info.available);
}

}  // namespace nb
