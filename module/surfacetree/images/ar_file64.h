#pragma once
// arFile64: a file read straight from its descriptor at 64-bit offsets,
// without buffering, so that a few rows of a huge image cost only their own
// bytes. A relative name is looked up through the host's file system (the
// game's search path) and the file it finds is opened directly.
#include <cstddef>
#include <cstdint>

#include "lib/ve_str.h"

class arFile64 {
public:
    arFile64() = default;
    arFile64(const arFile64&) = delete;
    arFile64& operator=(const arFile64&) = delete;
    ~arFile64() { Close(); }

    // Opens the file that the host's file system finds for a relative name,
    // for reading. False when it finds none or it cannot be opened.
    [[nodiscard]] bool Open(const char* relativeName);
    // Opens a path of this machine for reading.
    [[nodiscard]] bool OpenOSPath(const char* path);
    void Close();
    bool IsOpen() const { return descriptor != -1; }

    const char* GetName() const { return name.c_str(); }
    // Length in bytes, measured when the file was opened.
    int64_t Length() const { return length; }
    // Reads size bytes from offset; false unless all of them could be read.
    bool ReadAt(int64_t offset, void* buffer, size_t size) const;

private:
    veStr name;
    int64_t length = 0;
    int descriptor = -1;
};
