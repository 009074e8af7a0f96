/*
 * Takes one host file from Open through Write and Seek to Close and Publish, and holds a lock for
 * the length of an object's life. Only a file that Close has flushed can be published. When Write,
 * Seek or the flush in Close fails, the file is discarded at once, so later calls just return
 * false.
 */
#include "compiler/ar_output_file.h"

#include "api/output_names.h"
#include "services/host_services.h"

namespace arSurfaceTree {

arOutputFile::~arOutputFile() { Abandon(); }

bool arOutputFile::Open(const char* fileName) {
    Abandon();
    name = fileName;
    file = hostFileSystem->OpenFileWrite(name);
    return file != nullptr;
}

bool arOutputFile::Write(const void* data, int length) {
    if (WriteUnattended(data, length)) return true;
    Abandon();
    return false;
}

// Keeps the file on failure, unlike Write, so the caller has to abandon it.
bool arOutputFile::WriteUnattended(const void* data, int length) {
    return file != nullptr && !closed && file->Write(data, length) == length;
}

bool arOutputFile::Seek(int64_t offset) {
    if (file != nullptr && !closed && file->Seek(offset, FS_SEEK_SET) == 0) return true;
    Abandon();
    return false;
}

int64_t arOutputFile::Tell() const { return file != nullptr ? file->Tell() : -1; }

bool arOutputFile::Close() {
    if (file == nullptr || closed) return false;
    closed = file->Flush();
    if (!closed) Abandon();
    return closed;
}

bool arOutputFile::Publish() {
    if (file == nullptr || !closed) return false;
    // Cleared before the host call, so that no later Abandon discards a file already given to
    // CloseFile.
    veFile* published = file;
    file = nullptr;
    closed = false;
    return hostFileSystem->CloseFile(published);
}

void arOutputFile::Abandon() {
    if (file != nullptr) hostFileSystem->DiscardFile(file);
    file = nullptr;
    closed = false;
}

arOutputLock::arOutputLock(const char* mapName)
    : lock(hostFileSystem->LockFile(veOutputName{veOutputName::OUTPUT_LOCK, mapName}.Format().c_str())) {}

arOutputLock::~arOutputLock() { hostFileSystem->UnlockFile(lock); }

}  // namespace arSurfaceTree
