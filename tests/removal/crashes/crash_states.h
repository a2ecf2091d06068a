#pragma once

// What a power cut may leave of a watched folder, at one point of a run: the
// disk as it was before the run, with the effects the run had made by then
// (a Recorder's) applied as the platform's file systems may have kept them
// (CrashRules). What a file's sync covered stays, and so do the names a
// folder's sync covered; of the rest, the changes of names are done or not
// (each on its own, or some first ones of them where they go in order), and
// each file's size is one it had since its last sync, each of its 4 KiB
// blocks as it stood after any of its writes since then (or before them), in
// any mix.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "crash_rules.h"
#include "effects.h"

namespace crash_tests {

constexpr std::uint64_t crashBlock = 4096;

// The folder before the run: every name and its file's bytes, all on the disk.
struct DiskBefore {
    Names names;
    std::map<Inode, std::string> contents;
};

// A state: each name asked for, with its file's bytes, or none where it
// isn't there. The bytes stay where they are (the point's, or the state's
// own for files not synced): a state is checked thousands of times a point,
// and copies of whole files would take most of the time.
class FolderState {
public:
    FolderState() = default;
    FolderState(const FolderState&) = delete;
    FolderState& operator=(const FolderState&) = delete;
    FolderState(FolderState&&) = default;

    std::optional<std::string_view> at(const std::string& name) const { return named_.at(name); }

private:
    friend class CrashPoint;
    std::map<std::string, std::optional<std::string_view>> named_;
    std::map<Inode, std::string> unsynced_;  // the bytes of files not synced, as this state has them
};

class CrashPoint {
public:
    // After the first `count` of `effects`.
    CrashPoint(const DiskBefore& before, const std::vector<Effect>& effects, std::size_t count,
               const CrashRules& rules);

    // How many states the point has (saturated at 2^62).
    std::uint64_t stateCount() const noexcept { return count_; }
    // The state for the names asked for, each choice between what the disk
    // may have kept made by `choose`, which gets the number of ways and
    // returns one of them.
    FolderState state(const std::function<std::uint64_t(std::uint64_t)>& choose,
                      const std::vector<std::string>& names) const;

private:
    struct Unsynced {
        std::vector<std::string> versions;             // the bytes after each of its unsynced effects, 0 for none
        std::vector<std::uint64_t> sizes;              // the distinct sizes among them
        std::vector<std::vector<std::string>> blocks;  // per block, the bytes it may hold
    };

    void keepNames(std::size_t count);

    bool namesInOrder_;
    Names durableNames_;
    std::vector<const Effect*> pendingNames_;
    std::map<Inode, std::string> durable_;
    std::map<Inode, Unsynced> unsynced_;
    std::vector<std::uint64_t> radices_;
    std::uint64_t count_ = 1;
};

// Visits the states of a point: every one where there are at most `limit`,
// else `limit` of them drawn with `random`. Returns how many it visited.
std::uint64_t visitStates(const CrashPoint& point, std::uint64_t limit, std::mt19937_64& random,
                          const std::vector<std::string>& names, const std::function<void(const FolderState&)>& visit);

}  // namespace crash_tests
