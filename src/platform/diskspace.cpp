#include "platform/diskspace.h"

#include <filesystem>

namespace nb {

std::optional<std::uint64_t> SystemDiskSpace::freeBytes(const std::string& folder) const {
    std::error_code ec;
    const auto info = std::filesystem::space(folder.empty() ? std::string(".") : folder, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(info.available);
}

}  // namespace nb
