/*
 * Builds, for one crash point, the set of disk states a power cut may leave, and hands them out
 * one at a time. The CrashPoint constructor replays the first effects over the pre-run disk. A
 * file's sync folds its pending writes into its durable bytes, and a folder's sync (or a file's
 * sync, under fileSyncKeepsItsNames) moves pending renames into the durable names. Whatever is
 * still pending becomes a mixed-radix number: one group of digits for the renames, then, for each
 * unsynced file, a size digit and one digit per block. state() reads the digits in that same order
 * through its choose callback, and visitStates either counts through every index or draws the
 * digits at random.
 */
#include "crash_states.h"

#include <algorithm>
#include <set>

namespace crash_tests {

namespace {

// Cap for the state count: while the count stays at or below it, multiplying by a radix cannot
// overflow 64 bits. Every radix is at least 1, so the constructor's division never divides by
// zero.
constexpr std::uint64_t saturated = std::uint64_t{1} << 62;

// SetSize cuts or pads with zeros. Write first pads to its own end, so 4 bytes written at offset
// 12 of a 10-byte file leave bytes 10 and 11 zero. Other kinds change nothing.
std::string applied(std::string bytes, const Effect& effect) {
    if (effect.kind == Effect::Kind::SetSize) {
        bytes.resize(effect.size, '\0');
    } else if (effect.kind == Effect::Kind::Write) {
        const std::uint64_t end = effect.offset + effect.bytes.size();
        if (bytes.size() < end) bytes.resize(end, '\0');
        bytes.replace(effect.offset, effect.bytes.size(), effect.bytes);
    }
    return bytes;
}

// Block `block` of `bytes`, as many bytes as a block holds, zeros past the end.
std::string blockOf(const std::string& bytes, std::uint64_t block) {
    std::string part(crashBlock, '\0');
    const std::uint64_t start = block * crashBlock;
    // For a 5000-byte string, block 1 copies the last 904 bytes and keeps 3192 zeros.
    if (start < bytes.size()) part.replace(0, std::min(crashBlock, bytes.size() - start), bytes, start);
    return part;
}

}  // namespace

// The first `count` changes of names not yet on the disk go on it.
void CrashPoint::keepNames(std::size_t count) {
    // Applied in order, so a later change to the same name wins, and a name paired with no inode
    // is removed.
    for (std::size_t k = 0; k < count; ++k)
        for (const auto& [name, inode] : pendingNames_[k]->names) {
            if (inode) {
                durableNames_[name] = *inode;
            } else {
                durableNames_.erase(name);
            }
        }
    pendingNames_.erase(pendingNames_.begin(), pendingNames_.begin() + static_cast<std::ptrdiff_t>(count));
}

CrashPoint::CrashPoint(const DiskBefore& before, const std::vector<Effect>& effects, std::size_t count,
                       const CrashRules& rules)
    : namesInOrder_(rules.namesInOrder), durableNames_(before.names), durable_(before.contents) {
    // Per file, its writes and size changes since its last sync, in the order made.
    std::map<Inode, std::vector<const Effect*>> pending;
    for (std::size_t k = 0; k < count && k < effects.size(); ++k) {
        const Effect& effect = effects[k];
        switch (effect.kind) {
        case Effect::Kind::Write:
        case Effect::Kind::SetSize: pending[effect.inode].push_back(&effect); break;
        case Effect::Kind::SyncFile:
            // The sync makes them durable in order; a file first synced here gets its entry built
            // from empty bytes.
            for (const Effect* done : pending[effect.inode])
                durable_[effect.inode] = applied(durable_[effect.inode], *done);
            pending.erase(effect.inode);
            if (rules.fileSyncKeepsItsNames) {
                // Up to the last change that gave the file a name.
                std::size_t through = 0;
                // through ends just past the last pending change that names this file, so that
                // change and every earlier one are kept, and none after it.
                for (std::size_t k = 0; k < pendingNames_.size(); ++k)
                    for (const auto& [name, inode] : pendingNames_[k]->names)
                        if (inode == effect.inode) through = k + 1;
                keepNames(through);
            }
            break;
        case Effect::Kind::Rename: pendingNames_.push_back(&effect); break;
        case Effect::Kind::SyncFolder: keepNames(pendingNames_.size()); break;
        }
    }
    // With names in order, one digit says how many of the n pending changes were kept, n+1 ways;
    // otherwise each change gets its own yes-or-no digit. Three changes give 4 or 8 ways.
    if (namesInOrder_) {
        radices_.push_back(pendingNames_.size() + 1);
    } else {
        for (std::size_t k = 0; k < pendingNames_.size(); ++k) radices_.push_back(2);
    }
    for (const auto& [inode, list] : pending) {
        Unsynced file;
        // Version 0 is the durable bytes, empty for a file never synced, followed by one version
        // after each pending effect.
        file.versions.push_back(durable_[inode]);
        for (const Effect* effect : list) file.versions.push_back(applied(file.versions.back(), *effect));
        std::set<std::uint64_t> sizes;
        std::uint64_t longest = 0;
        for (const std::string& version : file.versions) {
            sizes.insert(version.size());
            longest = std::max<std::uint64_t>(longest, version.size());
        }
        file.sizes.assign(sizes.begin(), sizes.end());
        // Each version over the bytes before it: where it is shorter, what
        // the longer ones had stays in the blocks, for a size that isn't
        // on the disk to show.
        std::vector<std::string> layers;
        // A version shorter than the layer before it takes that layer's tail. After 8000 bytes are
        // cut to 100, the blocks past byte 100 still show the 8000-byte file's bytes.
        for (const std::string& version : file.versions) {
            std::string layer = version;
            if (!layers.empty() && layers.back().size() > layer.size()) layer += layers.back().substr(layer.size());
            layers.push_back(std::move(layer));
        }
        radices_.push_back(file.sizes.size());
        // A block holds what one of the versions that reach it wrote there;
        // past the synced end it may also hold nothing yet (zeros). A block
        // that a shorter version doesn't reach keeps its bytes: a size change
        // not on the disk frees none.
        for (std::uint64_t block = 0; block * crashBlock < longest; ++block) {
            std::vector<std::string> distinct;
            std::set<std::string> seen;
            // A block starting at or past the durable size may still be all zeros on the disk.
            if (block * crashBlock >= file.versions.front().size()) {
                distinct.emplace_back(crashBlock, '\0');
                seen.insert(distinct.back());
            }
            // Only versions whose size reaches the block offer it, taken from their layer;
            // duplicates are dropped, so each digit value gives different bytes.
            for (std::size_t v = 0; v < file.versions.size(); ++v)
                if (block * crashBlock < file.versions[v].size() && seen.insert(blockOf(layers[v], block)).second)
                    distinct.push_back(blockOf(layers[v], block));
            radices_.push_back(distinct.size());
            file.blocks.push_back(std::move(distinct));
        }
        unsynced_[inode] = std::move(file);
    }
    // The product of all radices, saturating at 2^62.
    for (const std::uint64_t radix : radices_) count_ = count_ > saturated / radix ? saturated : count_ * radix;
}

FolderState CrashPoint::state(const std::function<std::uint64_t(std::uint64_t)>& choose,
                              const std::vector<std::string>& names) const {
    std::size_t dimension = 0;
    // Each call takes the next radix, so digits must be drawn in the order the constructor pushed
    // them: names first, then each file's size and blocks, by inode.
    const auto digit = [&] { return choose(radices_[dimension++]); };
    Names now = durableNames_;
    // In order: how many of them the disk kept.
    const std::uint64_t kept = namesInOrder_ ? digit() : 0;
    for (std::size_t k = 0; k < pendingNames_.size(); ++k) {
        const Effect* effect = pendingNames_[k];
        // With names in order, changes past the kept prefix are skipped; otherwise a digit of 0
        // drops this change.
        if (namesInOrder_ ? k >= kept : digit() == 0) continue;
        for (const auto& [name, inode] : effect->names) {
            if (inode) {
                now[name] = *inode;
            } else {
                now.erase(name);
            }
        }
    }
    FolderState state;
    for (const auto& [inode, file] : unsynced_) {
        std::string content;
        content.reserve(file.blocks.size() * crashBlock);
        // The blocks cover at least the longest version, so resizing to the chosen size only cuts
        // and never pads.
        const std::uint64_t size = file.sizes[digit()];
        for (const std::vector<std::string>& choices : file.blocks) content += choices[digit()];
        content.resize(size, '\0');
        state.unsynced_[inode] = std::move(content);
    }
    // A file the run made but never synced, with no writes pending, reads as empty; it is static
    // so the views to it stay valid.
    static const std::string madeNeverSynced;
    for (const std::string& name : names) {
        const auto named = now.find(name);
        if (named == now.end()) {
            state.named_[name] = std::nullopt;
        } else if (const auto changed = state.unsynced_.find(named->second); changed != state.unsynced_.end()) {
            state.named_[name] = changed->second;
        } else if (const auto kept = durable_.find(named->second); kept != durable_.end()) {
            state.named_[name] = kept->second;
        } else {
            state.named_[name] = madeNeverSynced;  // made, never synced
        }
    }
    return state;
}

std::uint64_t visitStates(const CrashPoint& point, std::uint64_t limit, std::mt19937_64& random,
                          const std::vector<std::string>& names, const std::function<void(const FolderState&)>& visit) {
    // Every state is visited by reading each index as a mixed-radix number, lowest digit first.
    // Radices 2 and 3 turn index 4 into digits 0 and 2, so each index gives a different choice.
    if (point.stateCount() <= limit) {
        for (std::uint64_t index = 0; index < point.stateCount(); ++index) {
            std::uint64_t rest = index;
            visit(point.state(
                [&](std::uint64_t radix) {
                    const std::uint64_t value = rest % radix;
                    rest /= radix;
                    return value;
                },
                names));
        }
        return point.stateCount();
    }
    // Otherwise each digit is drawn uniformly and on its own, so the same state may be visited
    // more than once.
    for (std::uint64_t k = 0; k < limit; ++k)
        visit(point.state(
            [&](std::uint64_t radix) { return std::uniform_int_distribution<std::uint64_t>(0, radix - 1)(random); },
            names));
    return limit;
}

}  // namespace crash_tests
