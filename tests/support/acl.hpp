// POSIX ACLs as Linux stores them in the "system.posix_acl_access" and
// "system.posix_acl_default" attributes: little-endian on every architecture.
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace fft_tables::support {

struct acl_entry {
    std::uint16_t tag;  // acl_user_obj 0x01, acl_user 0x02, acl_group_obj 0x04, acl_mask 0x10, acl_other 0x20
    std::uint16_t permissions;
    std::uint32_t id = 0xffffffff;  // a user's for acl_user, none for the others
};

inline constexpr std::uint16_t acl_user_obj = 0x01;
inline constexpr std::uint16_t acl_user = 0x02;
inline constexpr std::uint16_t acl_group_obj = 0x04;
inline constexpr std::uint16_t acl_mask = 0x10;
inline constexpr std::uint16_t acl_other = 0x20;

inline std::string acl_bytes(std::initializer_list<acl_entry> entries) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    put(2, 4);  // the format's version
    for (const acl_entry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

// The attribute's bytes, or empty where the file has none.
inline std::string attribute_of(const std::filesystem::path& path, const char* attribute) {
    char bytes[1024];
    const ssize_t size = getxattr(path.c_str(), attribute, bytes, sizeof bytes);
    return size < 0 ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
}

}  // namespace fft_tables::support
