// The result's place: Windows works by paths here, the folder's path and
// the name in it; links are resolved as before.

#include "removal/system/windows/windows_file.h"

#include "removal/system/system.h"

namespace removal::system {

Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink&) {
    std::filesystem::path target;
    if (const Error error = finalTarget(path, target)) return error;
    place = Place();
    place.folderPath = target.has_filename() ? target.parent_path() : target;
    if (place.folderPath.empty()) place.folderPath = L".";
    place.name = target.filename();
    // A missing folder, a device path: told by the look and the open that follow.
    return {};
}

Error statusAt(const Place& place, FileStatus& status) { return statusOf(place.path(), status); }

Error openForWritingAt(const Place& place, bool, File& file) { return openForWriting(place.path(), file); }

Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name) {
    std::filesystem::path path;
    if (const Error error = createTemporaryFile(place.folderPath, L".udd~", file, path)) return error;
    name = path.filename();
    return {};
}

// The access rules come from the folder, as for any file made there.
Error carryOverOwner(const File&, File&) noexcept { return {}; }
Error giveNewFilePermissions(const Place&, File&) noexcept { return {}; }

Error putInPlace(const Place& place, File&, std::filesystem::path& name, File& old) {
    // Windows moves nothing over a file still open.
    old.closeQuietly();
    if (const Error error = replaceFile(place.folderPath / name, place.path())) return error;
    name.clear();
    return {};
}

Error removeAt(const Place& place, const std::filesystem::path& name) { return removeFile(place.folderPath / name); }

// The move was written through; a folder can't be flushed here.
Error syncFolder(const Place&) { return {}; }

void removeStaleTemporaryFiles(const Place&) noexcept {}

}  // namespace removal::system
