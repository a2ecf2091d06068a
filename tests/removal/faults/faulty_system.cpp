// The seam for the fault runs: each call goes to the platform's own
// (real_<name>, from removal_system_real) unless the fault plan has it fail.
// Calls that touch no file pass through uncounted; calls that answer with a
// bool fail as false, calls without an answer fail as doing nothing.
#include "removal/system/system.h"

#include "fault_plan.h"

// The platform's calls under their real_ names.
#include "real_names.h"
namespace removal::system {
#include "removal/system/system_calls.inc"
}  // namespace removal::system
#undef SEAM_NAME
#define SEAM_NAME(name) name

namespace removal::system {

namespace {

using removal_tests::faultPlan;

template <typename Call>
Error counted(const char* name, Call call) {
    if (const std::optional<Error> error = faultPlan().admit(name)) return *error;
    return call();
}

template <typename Call>
bool countedBool(const char* name, Call call) {
    if (faultPlan().admit(name)) return false;
    return call();
}

template <typename Call>
void countedVoid(const char* name, Call call) {
    if (faultPlan().admit(name)) return;
    call();
}

}  // namespace

// --- Uncounted: they touch no file ---------------------------------------

std::string errorText(const Error& error) { return real_errorText(error); }
Error errorOfKind(ErrorKind kind) noexcept { return real_errorOfKind(kind); }
std::filesystem::path pathFromUtf8(std::string_view text) { return real_pathFromUtf8(text); }
std::string displayName(const std::filesystem::path& path) { return real_displayName(path); }
std::filesystem::path currentFolder() { return real_currentFolder(); }
std::filesystem::path temporaryFolder() { return real_temporaryFolder(); }
bool namesMayEndInSpaceOrDot() noexcept { return real_namesMayEndInSpaceOrDot(); }
std::filesystem::path::string_type comparableName(const std::filesystem::path::string_type& name) {
    return real_comparableName(name);
}

// --- Counted -------------------------------------------------------------

Error finalTarget(const std::filesystem::path& path, std::filesystem::path& target) {
    return counted("finalTarget", [&] { return real_finalTarget(path, target); });
}
Error statusOf(const std::filesystem::path& path, FileStatus& status) {
    return counted("statusOf(path)", [&] { return real_statusOf(path, status); });
}
Error statusOf(const File& file, FileStatus& status) {
    return counted("statusOf(file)", [&] { return real_statusOf(file, status); });
}
bool identitiesAreReliable(const File& source, const File& result) noexcept {
    return countedBool("identitiesAreReliable", [&] { return real_identitiesAreReliable(source, result); });
}
bool isPseudoFileSystem(const File& file) noexcept {
    return countedBool("isPseudoFileSystem(file)", [&] { return real_isPseudoFileSystem(file); });
}
bool isPseudoFileSystem(const std::filesystem::path& path) {
    return countedBool("isPseudoFileSystem(path)", [&] { return real_isPseudoFileSystem(path); });
}
bool forEachName(const std::filesystem::path& folder, const std::function<bool(const std::filesystem::path&)>& entry) {
    return countedBool("forEachName", [&] { return real_forEachName(folder, entry); });
}
Error openForReading(const std::filesystem::path& path, File& file) {
    return counted("openForReading", [&] { return real_openForReading(path, file); });
}
Error lockShared(File& file) noexcept {
    return counted("lockShared", [&] { return real_lockShared(file); });
}
Error allowWaiting(File& file) noexcept {
    return counted("allowWaiting", [&] { return real_allowWaiting(file); });
}
void adviseSequential(File& file) noexcept {
    countedVoid("adviseSequential", [&] { real_adviseSequential(file); });
}
Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    return counted("readSome", [&] { return real_readSome(file, buffer, capacity, got); });
}
Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    return counted("readAt", [&] { return real_readAt(file, offset, buffer, capacity, got); });
}
Error openUncached(const File& file, File& uncached) {
    return counted("openUncached", [&] { return real_openUncached(file, uncached); });
}
bool bytesInMemory(const File& file, std::uint64_t size) noexcept {
    return countedBool("bytesInMemory", [&] { return real_bytesInMemory(file, size); });
}
Error openForWriting(const std::filesystem::path& path, File& file) {
    return counted("openForWriting", [&] { return real_openForWriting(path, file); });
}
Error lockExclusively(File& file) noexcept {
    return counted("lockExclusively", [&] { return real_lockExclusively(file); });
}
Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept {
    written = 0;
    return counted("writeAll", [&] { return real_writeAll(file, data, size, written); });
}
Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size, std::size_t& written) noexcept {
    written = 0;
    return counted("writeAllAt", [&] { return real_writeAllAt(file, offset, data, size, written); });
}
Error truncate(File& file, std::uint64_t size) noexcept {
    return counted("truncate", [&] { return real_truncate(file, size); });
}
Error sync(File& file) noexcept {
    return counted("sync", [&] { return real_sync(file); });
}
void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept {
    countedVoid("freeRange", [&] { real_freeRange(file, offset, size); });
}
Error shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept {
    shared = 0;
    return counted("shareBlocks", [&] { return real_shareBlocks(from, to, size, shared); });
}
Error openAnonymousFileIn(const std::filesystem::path& folder, File& file) {
    return counted("openAnonymousFileIn", [&] { return real_openAnonymousFileIn(folder, file); });
}
Error createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& stem, File& file,
                          std::filesystem::path& name) {
    return counted("createTemporaryFile", [&] { return real_createTemporaryFile(folder, stem, file, name); });
}
Error carryOverAttributes(const File& from, File& to) noexcept {
    return counted("carryOverAttributes", [&] { return real_carryOverAttributes(from, to); });
}
Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return counted("replaceFile", [&] { return real_replaceFile(from, to); });
}
Error removeFile(const std::filesystem::path& path) {
    return counted("removeFile", [&] { return real_removeFile(path); });
}
Error syncFolder(const std::filesystem::path& folder) {
    return counted("syncFolder(path)", [&] { return real_syncFolder(folder); });
}
Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink& refused) {
    return counted("openPlace", [&] { return real_openPlace(path, place, refused); });
}
Error statusAt(const Place& place, FileStatus& status) {
    return counted("statusAt", [&] { return real_statusAt(place, status); });
}
Error foreignOwnerAt(const Place& place, std::string& owner) {
    return counted("foreignOwnerAt(name)", [&] { return real_foreignOwnerAt(place, owner); });
}
Error foreignOwnerAt(const Place& place, const File& opened, std::string& owner) {
    return counted("foreignOwnerAt(file)", [&] { return real_foreignOwnerAt(place, opened, owner); });
}
Error openForWritingAt(const Place& place, bool create, File& file) {
    return counted("openForWritingAt", [&] { return real_openForWritingAt(place, create, file); });
}
Error openExistingAt(const Place& place, File& file) {
    return counted("openExistingAt", [&] { return real_openExistingAt(place, file); });
}
Error reopenForWriting(const File& file, File& writable) {
    return counted("reopenForWriting", [&] { return real_reopenForWriting(file, writable); });
}
Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name) {
    return counted("createPrivateFile", [&] { return real_createPrivateFile(place, file, name); });
}
Error carryOverOwner(const File& from, File& to) noexcept {
    return counted("carryOverOwner", [&] { return real_carryOverOwner(from, to); });
}
Error giveNewFilePermissions(const Place& place, File& file) noexcept {
    return counted("giveNewFilePermissions", [&] { return real_giveNewFilePermissions(place, file); });
}
Error putInPlace(const Place& place, File& file, std::filesystem::path& name, File& old) {
    return counted("putInPlace", [&] { return real_putInPlace(place, file, name, old); });
}
Error removeAt(const Place& place, const std::filesystem::path& name) {
    return counted("removeAt", [&] { return real_removeAt(place, name); });
}
Error syncFolder(const Place& place) {
    return counted("syncFolder(place)", [&] { return real_syncFolder(place); });
}
void removeStaleTemporaryFiles(const Place& place) noexcept {
    countedVoid("removeStaleTemporaryFiles", [&] { real_removeStaleTemporaryFiles(place); });
}
bool randomBytes(void* buffer, std::size_t size) noexcept {
    return countedBool("randomBytes", [&] { return real_randomBytes(buffer, size); });
}
bool anotherProcessorIsIdle() noexcept {
    return countedBool("anotherProcessorIsIdle", [&] { return real_anotherProcessorIsIdle(); });
}

}  // namespace removal::system
