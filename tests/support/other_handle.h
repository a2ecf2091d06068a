#pragma once

// Windows only: a handle that "another program" holds on a file, with the
// access and sharing it asks for; closed when it goes, or before.

#include <windows.h>

#include <filesystem>

namespace testing_support {

class OtherHandle {
public:
    OtherHandle(const std::filesystem::path& path, DWORD access, DWORD sharing)
        : handle_(
              ::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OtherHandle() { release(); }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

}  // namespace testing_support
