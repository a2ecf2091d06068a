/*
 * Reads each name's file whole, in binary mode, and keys the bytes by the inode that name is
 * paired with.
 */
#include <fstream>
#include <iterator>

#include "effects.h"

namespace crash_tests {

std::map<Inode, std::string> contentsOf(const std::filesystem::path& folder, const Names& names) {
    std::map<Inode, std::string> bytes;
    for (const auto& [name, inode] : names) {
        std::ifstream in(folder / name, std::ios::binary);
        bytes[inode] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
}

}  // namespace crash_tests
