#include "host/file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include <stb/stb_image.h>

#include "host/console.h"

namespace fs = std::filesystem;

namespace {

class twFile : public veFile {
public:
    twFile(FILE* handle, std::string name, std::string fullPath)
        : handle(handle), name(std::move(name)), fullPath(std::move(fullPath)) {}
    ~twFile() override { fclose(handle); }

    const char* GetName() const override { return name.c_str(); }
    const char* GetFullPath() const override { return fullPath.c_str(); }
    int Read(void* buffer, int length) override {
        return length <= 0 ? 0 : int(fread(buffer, 1, size_t(length), handle));
    }
    int Write(const void* buffer, int length) override {
        if (length <= 0) return 0;
        int written = int(fwrite(buffer, 1, size_t(length), handle));
        good = good && written == length;
        return written;
    }
    int Length() const override {
        struct stat info;
        return fstat(fileno(handle), &info) == 0 ? int(std::min<off_t>(info.st_size, INT32_MAX)) : 0;
    }
    int64_t Tell() const override { return ftello(handle); }
    int Seek(int64_t offset, veFileSeek origin) override {
        static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        return fseeko(handle, off_t(offset), whence[origin]) == 0 ? 0 : -1;
    }
    int64_t Timestamp() const override {
        struct stat info;
        return fstat(fileno(handle), &info) == 0 ? int64_t(info.st_mtime) : 0;
    }
    int VPrintf(const char* fmt, va_list args) override {
        int written = vfprintf(handle, fmt, args);
        good = good && written >= 0;
        return written;
    }
    bool Good() const override { return good && !ferror(handle); }
    bool Flush() override {
        good = good && fflush(handle) == 0;
        return Good();
    }

private:
    FILE* handle;
    std::string name;
    std::string fullPath;
    bool good = true;
};

class twFileList : public veFileList {
public:
    explicit twFileList(std::vector<std::string> files) : files(std::move(files)) {}
    int GetNumFiles() const override { return int(files.size()); }
    const char* GetFile(int index) const override { return files[size_t(index)].c_str(); }

private:
    std::vector<std::string> files;
};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && strcasecmp(text.c_str() + text.size() - suffix.size(), suffix.c_str()) == 0;
}

}  // namespace

twFileSystem::twFileSystem(twConsole& console, std::string savePath, std::vector<std::string> gameFolders,
                           std::string baseFolder)
    : console(console), savePath(std::move(savePath)) {
    searchPath.push_back(this->savePath);
    for (std::string& folder : gameFolders) searchPath.push_back(std::move(folder));
    searchPath.push_back(std::move(baseFolder));
}

const char* twFileSystem::RefusalReason(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name[0] == '/' || (name.size() > 1 && name[1] == ':')) return "absolute names are not allowed";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return "names may not leave the game folders with '..'";
        start = end + 1;
    }
    return nullptr;
}

std::string twFileSystem::CheckName(const char* rawName) const {
    std::string name = rawName ? rawName : "";
    std::replace(name.begin(), name.end(), '\\', '/');
    if (const char* reason = RefusalReason(name)) {
        console.Warning("refused file name '%s': %s", name.c_str(), reason);
        return "";
    }
    return name;
}

std::string twFileSystem::FindFile(const std::string& name) const {
    for (const std::string& folder : searchPath) {
        std::string path = folder + "/" + name;
        std::error_code error;
        if (fs::is_regular_file(path, error)) return path;
    }
    return "";
}

veFileList* twFileSystem::ListFiles(const char* folder, const char* extension) {
    std::set<std::string> names;
    std::string relative = CheckName(folder);
    if (relative.empty() && folder && folder[0]) return new twFileList({});
    for (const std::string& root : searchPath) {
        fs::path directory = fs::path(root) / relative;
        std::error_code error;
        for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file(error)) continue;
            std::string name = fs::relative(it->path(), directory, error).generic_string();
            if (EndsWith(name, extension ? extension : "")) names.insert(name);
        }
    }
    return new twFileList(std::vector<std::string>(names.begin(), names.end()));
}

void twFileSystem::FreeFileList(veFileList* list) { delete list; }

veFile* twFileSystem::OpenFileRead(const char* rawName) {
    std::string name = CheckName(rawName);
    if (name.empty()) return nullptr;
    std::string path = FindFile(name);
    FILE* handle = path.empty() ? nullptr : fopen(path.c_str(), "rb");
    if (!handle) return nullptr;
    NoteRead(name, path);
    return new twFile(handle, name, path);
}

veFile* twFileSystem::OpenFileWrite(const char* rawName) {
    std::string name = CheckName(rawName);
    if (name.empty()) return nullptr;
    fs::path path = fs::path(savePath) / name;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    FILE* handle = fopen(path.c_str(), "wb");
    if (!handle) {
        console.Warning("could not write '%s': %s", path.c_str(), strerror(errno));
        return nullptr;
    }
    NoteWritten(name);
    return new twFile(handle, name, path.string());
}

void twFileSystem::CloseFile(veFile* file) { delete file; }

bool twFileSystem::RenameFile(const char* rawFrom, const char* rawTo) {
    std::string from = CheckName(rawFrom);
    std::string to = CheckName(rawTo);
    if (from.empty() || to.empty()) return false;
    fs::path toPath = fs::path(savePath) / to;
    std::error_code error;
    fs::create_directories(toPath.parent_path(), error);
    // rename(2) replaces the target atomically within one file system.
    if (rename((fs::path(savePath) / from).c_str(), toPath.c_str()) != 0) {
        console.Warning("could not rename '%s' to '%s': %s", from.c_str(), to.c_str(), strerror(errno));
        return false;
    }
    ForgetWritten(from);
    NoteWritten(to);
    return true;
}

bool twFileSystem::RemoveFile(const char* rawName) {
    std::string name = CheckName(rawName);
    std::error_code error;
    if (name.empty() || !fs::remove(fs::path(savePath) / name, error)) return false;
    ForgetWritten(name);
    return true;
}

void twFileSystem::NoteWritten(const std::string& name) {
    if (std::find(writtenFiles.begin(), writtenFiles.end(), name) == writtenFiles.end()) writtenFiles.push_back(name);
}

void twFileSystem::ForgetWritten(const std::string& name) {
    writtenFiles.erase(std::remove(writtenFiles.begin(), writtenFiles.end(), name), writtenFiles.end());
}

std::vector<std::string> twFileSystem::TakeWrittenFiles() { return std::exchange(writtenFiles, {}); }

void twFileSystem::NoteRead(const std::string& name, const std::string& path) {
    for (const ReadRecord& record : readFiles)
        if (record.name == name) return;
    readFiles.push_back({name, path});
}

int twFileSystem::ReadFile(const char* name, void** buffer, int64_t* timestamp) {
    if (buffer) *buffer = nullptr;
    veFile* file = OpenFileRead(name);
    if (!file) return -1;
    int length = file->Length();
    if (timestamp) *timestamp = file->Timestamp();
    if (buffer) {
        char* data = static_cast<char*>(malloc(size_t(length) + 1));
        if (!data || file->Read(data, length) != length) {
            free(data);
            CloseFile(file);
            return -1;
        }
        data[length] = '\0';
        *buffer = data;
    }
    CloseFile(file);
    return length;
}

void twFileSystem::FreeFile(void* buffer) { free(buffer); }

void twFileSystem::LoadImage(const char* name, unsigned char** pixels, int* width, int* height) {
    *pixels = nullptr;
    *width = *height = 0;
    void* data = nullptr;
    int length = ReadFile(name, &data, nullptr);
    if (length < 0) return;
    int channels = 0;
    *pixels = stbi_load_from_memory(static_cast<unsigned char*>(data), length, width, height, &channels, 4);
    if (!*pixels) console.Warning("could not read image '%s': %s", name, stbi_failure_reason());
    FreeFile(data);
}

void twFileSystem::FreeImage(unsigned char* pixels) { stbi_image_free(pixels); }

bool twFileSystem::RelativePathToOSPath(const char* rawName, char* osPath, int osPathSize) {
    std::string name = CheckName(rawName);
    std::string path = name.empty() ? "" : FindFile(name);
    if (path.empty() && !name.empty()) path = savePath + "/" + name;
    snprintf(osPath, size_t(osPathSize), "%s", path.c_str());
    return !path.empty();
}
