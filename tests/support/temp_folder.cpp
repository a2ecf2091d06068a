/*
 * Manages the tests' scratch folders and whole-file reads and writes. TempFolder claims a fresh,
 * randomly named folder under the system temporary directory when constructed. On destruction it
 * deletes that folder and everything in it, ignoring every error. writeFile and readFile throw
 * std::runtime_error when their stream fails.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testing_support {

// A name nobody else has taken: creating the folder is what claims it, on
// every system.
TempFolder::TempFolder() {
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    // At most 100 names are tried. create_directory returns false for a name that already exists,
    // so another random name is drawn.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = temporary / ("duplicates-test-" + std::to_string(random() % 1'000'000'000));
        if (std::filesystem::create_directory(candidate)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them removable first.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    // Each folder below also gets owner rights, so remove_all can enter and empty it. Links to
    // folders are left alone, so rights outside the temporary folder stay unchanged.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The check comes after the write, so a failure to open and a failure to write both throw.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
