#pragma once

#include <filesystem>

#include "removal/file_descriptor.h"

namespace removal {

// A file without a name, open for reading and writing, gone when closed: in
// `folder` where its file system allows (then a copy from it can stay inside
// that file system), else in the system's temporary folder (TMPDIR, or /tmp).
// Returns a closed descriptor and sets errno when neither works.
FileDescriptor openAnonymousFile(const std::filesystem::path& folder);

}  // namespace removal
