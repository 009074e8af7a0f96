#include "compiler/ar_output_file.h"

#include "tool/host_services.h"

namespace arSurfaceTree {

veStr arOutputFile::TemporaryName(const char* fileName) { return veStr(fileName) + ".tmp"; }

arOutputFile::~arOutputFile() { Abandon(); }

bool arOutputFile::Open(const char* fileName) {
    Abandon();
    name = fileName;
    file = hostFileSystem->OpenFileWrite(TemporaryName(name));
    begun = file != nullptr;
    return begun;
}

bool arOutputFile::Write(const void* data, int length) {
    if (WriteUnattended(data, length)) return true;
    Abandon();
    return false;
}

bool arOutputFile::WriteUnattended(const void* data, int length) {
    return file != nullptr && file->Write(data, length) == length;
}

bool arOutputFile::Seek(int64_t offset) {
    if (file != nullptr && file->Seek(offset, FS_SEEK_SET) == 0) return true;
    Abandon();
    return false;
}

int64_t arOutputFile::Tell() const { return file != nullptr ? file->Tell() : -1; }

bool arOutputFile::Close() {
    if (file == nullptr) return false;
    bool flushed = file->Flush();
    hostFileSystem->CloseFile(file);
    file = nullptr;
    if (!flushed) Abandon();
    return flushed;
}

bool arOutputFile::Publish() {
    if (!begun || file != nullptr) return false;
    begun = false;
    if (hostFileSystem->RenameFile(TemporaryName(name), name)) return true;
    hostFileSystem->RemoveFile(TemporaryName(name));
    return false;
}

void arOutputFile::Abandon() {
    if (file != nullptr) hostFileSystem->CloseFile(file);
    file = nullptr;
    if (begun) hostFileSystem->RemoveFile(TemporaryName(name));
    begun = false;
}

bool arOutputFile::WriteTarga(const char* fileName, const unsigned char* pixels, int width, int height,
                              int bytesPerPixel, bool swap, bool flip) {
    veStr temporaryName = TemporaryName(fileName);
    if (hostImageService->WriteTGA(temporaryName, pixels, width, height, bytesPerPixel, swap, flip) &&
        hostFileSystem->RenameFile(temporaryName, fileName))
        return true;
    hostFileSystem->RemoveFile(temporaryName);
    return false;
}

}  // namespace arSurfaceTree
