/*
 * Reads byte ranges of a file through a POSIX descriptor. Open uses the host's file system only to
 * turn a relative name into a full path, which OpenOSPath then opens and measures. ReadAt passes
 * its own offset to pread, so it neither uses nor moves the file position.
 */
#include "surfacetree/images/ar_file64.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "services/host_services.h"

bool arFile64::Open(const char* relativeName) {
    Close();
    veFile* found = hostFileSystem->OpenFileRead(relativeName);
    if (found == nullptr) return false;
    veStr path = found->GetFullPath();
    hostFileSystem->CloseFile(found);
    if (!OpenOSPath(path)) return false;
    name = relativeName;
    return true;
}

bool arFile64::OpenOSPath(const char* path) {
    Close();
    descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor == -1) return false;
    off_t end = ::lseek(descriptor, 0, SEEK_END);
    if (end < 0 || ::lseek(descriptor, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    length = int64_t(end);
    name = path;
    return true;
}

void arFile64::Close() {
    if (descriptor != -1) ::close(descriptor);
    descriptor = -1;
    length = 0;
}

bool arFile64::ReadAt(int64_t offset, void* buffer, size_t size) const {
    if (descriptor == -1 || offset < 0) return false;
    auto* bytes = static_cast<char*>(buffer);
    // pread may deliver fewer bytes than asked, so the loop goes on behind them; a count of zero
    // is the end of the file.
    while (size > 0) {
        ssize_t count = ::pread(descriptor, bytes, size, off_t(offset));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes += count;
        offset += count;
        size -= size_t(count);
    }
    return true;
}
