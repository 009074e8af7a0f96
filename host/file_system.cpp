/*
 * Serves files by relative name over an ordered list of folders: the save path, the game folders,
 * then the base folder. Names pass CheckName; reads then go through FindFile, while writes,
 * renames, removals and locks work under the save path once SaveFolderInside has checked the real
 * folder. A written file grows under a temporary name and takes its own in CloseFile, or is
 * dropped by DiscardFile. The names written and read are noted in writtenFiles and readFiles. Lock
 * files keep processes apart, and a lock can be lent to a child process.
 */
#include "host/file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include <stb/stb_image.h>

#include "host/console.h"

namespace fs = std::filesystem;

namespace {

// An open stdio stream, for reading or for writing to a temporary file. temporaryPath tells the
// two apart: OpenFileWrite sets it, and it stays empty for a file opened to read. The handle
// belongs to this object and is closed by Close or else by the destructor.
class twFile : public veFile {
public:
    twFile(twConsole& console, FILE* handle, std::string name, std::string fullPath)
        : console(console), handle(handle), name(std::move(name)), fullPath(std::move(fullPath)) {}
    ~twFile() override {
        if (handle != nullptr) fclose(handle);
    }

    const char* GetName() const override { return name.c_str(); }
    const char* GetFullPath() const override { return fullPath.c_str(); }
    int Read(void* buffer, int length) override {
        return length <= 0 ? 0 : int(fread(buffer, 1, size_t(length), handle));
    }
    int Write(const void* buffer, int length) override {
        if (length <= 0) return 0;
        int written = int(fwrite(buffer, 1, size_t(length), handle));
        // The failure stays in good, so CloseFile will not put the file in place even if later
        // writes succeed.
        if (written != length) Fail();
        return written;
    }
    int Length() const override {
        struct stat info;
        // The result is an int, so larger sizes are reported as INT32_MAX; a failed fstat counts
        // as 0.
        return fstat(fileno(handle), &info) == 0 ? int(std::min<off_t>(info.st_size, INT32_MAX)) : 0;
    }
    int64_t Tell() const override { return ftello(handle); }
    int Seek(int64_t offset, veFileSeek origin) override {
        // Indexed by origin, so the order here must match the values of veFileSeek.
        static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        return fseeko(handle, off_t(offset), whence[origin]) == 0 ? 0 : -1;
    }
    int64_t Timestamp() const override {
        struct stat info;
        return fstat(fileno(handle), &info) == 0 ? int64_t(info.st_mtime) : 0;
    }
    int VPrintf(const char* fmt, va_list args) override {
        int written = vfprintf(handle, fmt, args);
        if (written < 0) Fail();
        return written;
    }
    // ferror also covers failed reads, which do not go through Fail.
    bool Good() const override { return good && !ferror(handle); }
    bool Flush() override {
        if (fflush(handle) != 0) Fail();
        return Good();
    }

    // Closes the handle; false when the last bytes could not be handed on.
    bool Close() {
        // fclose hands on what is still buffered, so a full disk may show only here. The stream is
        // gone even when it fails, so handle is cleared to keep the destructor from closing it
        // twice.
        bool closed = fclose(handle) == 0;
        handle = nullptr;
        if (!closed) Fail();
        return good;
    }

    // Where a file opened for writing is written until it takes its name.
    std::string temporaryPath;

private:
    // The first failure says why, with the system's reason.
    void Fail() {
        if (good) console.Warning("could not write '%s': %s", name.c_str(), strerror(errno));
        good = false;
    }

    twConsole& console;
    FILE* handle;
    std::string name;
    std::string fullPath;
    bool good = true;
};

// Owns the names, so the pointers from GetFile are valid until FreeFileList.
class twFileList : public veFileList {
public:
    explicit twFileList(std::vector<std::string> files) : files(std::move(files)) {}
    int GetNumFiles() const override { return int(files.size()); }
    const char* GetFile(int index) const override { return files[size_t(index)].c_str(); }

private:
    std::vector<std::string> files;
};

// Ignores case, so "A.TGA" ends with ".tga"; an empty suffix matches every name.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && strcasecmp(text.c_str() + text.size() - suffix.size(), suffix.c_str()) == 0;
}

std::string HostName() {
    char name[256] = "";
    // Leaving out the last byte keeps a terminating zero there when a long host name is cut.
    gethostname(name, sizeof(name) - 1);
    return name;
}

// "<file>.tw-<host>-": the start of every temporary name of this host for file.
std::string TemporaryPrefix(const fs::path& file) {
    static const std::string host = HostName();
    return file.filename().string() + ".tw-" + host + "-";
}

// A temporary name unique to this process and call, beside file.
fs::path TemporaryPath(const fs::path& file) {
    // The process id in the name separates processes, and the counter separates calls within one,
    // from several threads too.
    static std::atomic<unsigned> counter{0};
    return file.parent_path() /
           (TemporaryPrefix(file) + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp");
}

// Deletes the temporary files for `file` that processes of this host, dead
// since, left behind.
void RemoveStaleTemporaries(const fs::path& file) {
    std::string prefix = TemporaryPrefix(file);
    std::error_code error;
    // With the error argument, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Exactly "<pid>-<n>.tmp" after the prefix: host "a" is not host "a-1".
        char* end = nullptr;
        long writer = strtol(name.c_str() + prefix.size(), &end, 10);
        if (*end != '-' || !isdigit(static_cast<unsigned char>(end[1]))) continue;
        // For host "a", the name "x.tw-a-1-55-0.tmp" of host "a-1" reads as writer 1 and number
        // 55, but then "-0.tmp" is left instead of ".tmp", so it is skipped.
        strtoul(end + 1, &end, 10);
        if (strcmp(end, ".tmp") != 0) continue;
        // Signal 0 sends nothing and just tests the process id. ESRCH means no such process; a
        // live process of another user gives EPERM, and its file stays.
        if (writer > 0 && writer != getpid() && kill(pid_t(writer), 0) != 0 && errno == ESRCH)
            unlink(entry.path().c_str());
    }
}

// Whether path lies inside folder; both real paths.
bool Inside(const fs::path& path, const fs::path& folder) {
    // Compares whole path parts, so "/g/base2" is not inside "/g/base". A folder counts as inside
    // itself.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// What the lock file says of the process holding it.
std::string LockHolder(int descriptor) {
    char text[300] = "";
    ssize_t length = pread(descriptor, text, sizeof(text) - 1, 0);
    int pid = 0;
    char host[256] = "";
    // The holder may have the lock without having written its note yet, so empty or odd text gets
    // a general answer.
    if (length <= 0 || sscanf(text, "%d %255s", &pid, host) != 2) return "another process";
    return "process " + std::to_string(pid) + " on " + host;
}

}  // namespace

// A held lock: the open descriptor carries the flock, and path names the file to delete on
// release. borrowed marks a lock of the parent process, whose file and descriptor UnlockFile
// leaves alone.
struct veFileLock {
    int descriptor;
    std::string path;
    bool borrowed = false;
};

namespace {

// "<descriptor> <path>" of the lock a parent process lent.
constexpr char lentLockVariable[] = "TW_LENT_LOCK";

// The lock on `path` that the parent process lent us, or null.
veFileLock* BorrowLentLock(const std::string& path) {
    const char* lent = getenv(lentLockVariable);
    if (lent == nullptr) return nullptr;
    char* rest = nullptr;
    long descriptor = strtol(lent, &rest, 10);
    // For "5 /save/x.lock" strtol stops at the space, and all that follows must equal path.
    if (rest == lent || *rest != ' ' || path != rest + 1) return nullptr;
    struct stat held, named;
    // The number alone proves nothing, since that descriptor may be closed or reused here. It
    // counts only if it is open on the very file, by inode and device, that path names now.
    if (fstat(int(descriptor), &held) != 0 || stat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev)
        return nullptr;
    return new veFileLock{int(descriptor), path, true};
}

}  // namespace

// The order of searchPath decides which file wins when several folders hold the same name.
twFileSystem::twFileSystem(twConsole& console, std::string savePath, std::vector<std::string> gameFolders,
                           std::string baseFolder)
    : console(console), savePath(std::move(savePath)) {
    // The parameter of the same name has been moved from, so the member must be read.
    searchPath.push_back(this->savePath);
    for (std::string& folder : gameFolders) searchPath.push_back(std::move(folder));
    searchPath.push_back(std::move(baseFolder));
}

// Returns null for an acceptable name. Expects '/' between parts, so CheckName replaces
// backslashes first; the test of the second character catches drive names such as "C:x".
const char* twFileSystem::RefusalReason(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name[0] == '/' || (name.size() > 1 && name[1] == ':')) return "absolute names are not allowed";
    size_t start = 0;
    // "a/../b" gives the parts "a" and "..", and is refused; "a..b" is a single part and passes.
    // After the last part start is size + 1, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return "names may not leave the game folders with '..'";
        start = end + 1;
    }
    return nullptr;
}

// Returns an empty string for a refused name, which callers must test for. Null is treated as an
// empty name.
std::string twFileSystem::CheckName(const char* rawName) const {
    std::string name = rawName ? rawName : "";
    std::replace(name.begin(), name.end(), '\\', '/');
    if (const char* reason = RefusalReason(name)) {
        console.Warning("refused file name '%s': %s", name.c_str(), reason);
        return "";
    }
    return name;
}

bool twFileSystem::InsideSearchPath(const fs::path& realPath) const {
    for (const std::string& folder : searchPath) {
        std::error_code error;
        // Resolved at each call, so links are followed as they stand now; a folder that does not
        // exist is passed over.
        fs::path realFolder = fs::canonical(folder, error);
        if (!error && Inside(realPath, realFolder)) return true;
    }
    return false;
}

std::string twFileSystem::FindFile(const std::string& name) const {
    for (const std::string& folder : searchPath) {
        std::error_code error;
        if (!fs::is_regular_file(folder + "/" + name, error)) continue;
        fs::path realPath = fs::canonical(folder + "/" + name, error);
        // Tested against the whole search path, so a link in a game folder may lead into the base
        // folder. A refused file ends the search instead of giving way to one of the same name in
        // a later folder.
        if (!error && InsideSearchPath(realPath)) return realPath.string();
        console.Warning("refused file '%s': its real path '%s' lies outside the game folders, base and the save path",
                        name.c_str(), realPath.c_str());
        return "";
    }
    return "";
}

bool twFileSystem::MakeSaveFolder(const std::string& name) const {
    fs::path folder = (fs::path(savePath) / name).parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        console.Warning("could not write '%s': the folder '%s' cannot be made: %s", name.c_str(), folder.c_str(),
                        error.message().c_str());
        return false;
    }
    // Checked after the folders are made, because fs::canonical needs a folder that exists.
    return SaveFolderInside(name);
}

// Resolves the folder of name, not the file itself, which need not exist. A missing folder is
// refused with the same warning.
bool twFileSystem::SaveFolderInside(const std::string& name) const {
    std::error_code error;
    fs::path realFolder = fs::canonical((fs::path(savePath) / name).parent_path(), error);
    fs::path realSavePath = fs::canonical(savePath, error);
    // error holds the result of the second call alone, but a failed first call leaves realFolder
    // empty, which does not lie inside the save path.
    if (!error && Inside(realFolder, realSavePath)) return true;
    console.Warning("refused file name '%s': its folder's real path '%s' lies outside the save path", name.c_str(),
                    realFolder.c_str());
    return false;
}

veFileList* twFileSystem::ListFiles(const char* folder, const char* extension) {
    // The set lists a name once even when several folders hold it, and keeps the result sorted.
    std::set<std::string> names;
    std::string relative = CheckName(folder);
    // An empty folder name from the caller lists the search folders themselves; a refused one
    // gives an empty list, not null.
    if (relative.empty() && folder && folder[0]) return new twFileList({});
    for (const std::string& root : searchPath) {
        fs::path directory = fs::path(root) / relative;
        std::error_code error;
        for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file(error)) continue;
            // Names are relative to the listed folder: listing "maps" gives "a/b.map" for
            // maps/a/b.map.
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
    // Noted after the open has worked, so readFiles holds no names that were merely asked for.
    NoteRead(name, path);
    return new twFile(console, handle, name, path);
}

// The final name keeps its old content until CloseFile renames the new file to it. The temporary
// file lies in the same folder because rename cannot cross file systems.
veFile* twFileSystem::OpenFileWrite(const char* rawName) {
    std::string name = CheckName(rawName);
    if (name.empty() || !MakeSaveFolder(name)) return nullptr;
    fs::path path = fs::path(savePath) / name;
    RemoveStaleTemporaries(path);
    fs::path temporary;
    int descriptor = -1;
    // A name of ours is taken only when something was planted there.
    for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
        temporary = TemporaryPath(path);
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // O_EXCL gives EEXIST for a taken name, and the next try has a new counter value. Another
        // error would just come back, so it ends the loop.
        if (descriptor < 0 && errno != EEXIST) break;
    }
    FILE* handle = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    if (handle == nullptr) {
        console.Warning("could not write '%s': '%s' cannot be created: %s", name.c_str(), temporary.c_str(),
                        strerror(errno));
        if (descriptor >= 0) close(descriptor);
        return nullptr;
    }
    auto* file = new twFile(console, handle, name, path.string());
    file->temporaryPath = temporary.string();
    return file;
}

// Takes the file over and deletes it on every path. For a written file, true means that it now has
// its final name; a file opened to read is simply closed.
bool twFileSystem::CloseFile(veFile* file) {
    auto* closing = static_cast<twFile*>(file);
    if (closing == nullptr) return false;
    std::unique_ptr<twFile> owned(closing);
    if (closing->temporaryPath.empty()) return true;
    // Must come before the rename, so that the bytes still buffered are handed on and a failure is
    // known while the old file is in place.
    bool written = closing->Close();
    // rename(2) replaces the target in one step, and a link there rather than
    // what it leads to.
    if (written && rename(closing->temporaryPath.c_str(), closing->GetFullPath()) != 0) {
        console.Warning("could not write '%s': renaming '%s' to it failed: %s", closing->GetName(),
                        closing->temporaryPath.c_str(), strerror(errno));
        written = false;
    }
    if (!written) {
        // The target keeps its former content; just the temporary file goes.
        unlink(closing->temporaryPath.c_str());
        return false;
    }
    NoteWritten(closing->GetName());
    return true;
}

// Ends a write without touching the target. The file object is deleted here, so it must not go to
// CloseFile as well.
void twFileSystem::DiscardFile(veFile* file) {
    auto* discarded = static_cast<twFile*>(file);
    if (discarded != nullptr && !discarded->temporaryPath.empty()) unlink(discarded->temporaryPath.c_str());
    delete discarded;
}

// Does not wait: a lock held elsewhere gives a warning and null. A lock lent by the parent is
// tried first, since a fresh flock on the same file would be refused while the parent holds it.
veFileLock* twFileSystem::LockFile(const char* rawName) {
    std::string name = CheckName(rawName);
    if (name.empty() || !MakeSaveFolder(name)) return nullptr;
    std::string path = (fs::path(savePath) / name).string();
    if (veFileLock* borrowed = BorrowLentLock(path)) return borrowed;
    for (;;) {
        int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            console.Warning("could not lock '%s': %s", name.c_str(), strerror(errno));
            return nullptr;
        }
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                console.Warning("'%s' is locked by %s", name.c_str(), LockHolder(descriptor).c_str());
            else
                console.Warning("could not lock '%s': %s", name.c_str(), strerror(errno));
            close(descriptor);
            return nullptr;
        }
        // The holder before us deletes the file as it lets go; the lock
        // counts only on the file that has the name now.
        struct stat locked, named;
        // Example: we open inode 7, its holder deletes the name and lets go, and our flock
        // succeeds on inode 7 while the name is gone or now means inode 8. The numbers differ, so
        // we close it and try again.
        if (fstat(descriptor, &locked) == 0 && stat(path.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
            locked.st_dev == named.st_dev) {
            std::string holder = std::to_string(getpid()) + " " + HostName() + "\n";
            // The note serves the message of LockHolder, so failing to write it does not cost the
            // lock. Truncating first keeps the tail of a longer old note from showing.
            if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, holder.data(), holder.size(), 0) < 0)
                console.DWarning("could not note this process in '%s': %s", name.c_str(), strerror(errno));
            return new veFileLock{descriptor, path};
        }
        close(descriptor);
    }
}

// For a borrowed lock only the record is deleted: the parent still holds the lock, and removing
// the file would let another process lock a new one.
void twFileSystem::UnlockFile(veFileLock* lock) {
    if (lock == nullptr) return;
    if (!lock->borrowed) {
        // Deleted while still held, so that no one locks the file being deleted.
        unlink(lock->path.c_str());
        close(lock->descriptor);
    }
    delete lock;
}

// The child needs both steps: the descriptor left open, and the variable saying which one it is.
// There is one variable, so lending a second lock replaces the first. lock must not be null.
void twFileSystem::LendLock(veFileLock* lock) {
    fcntl(lock->descriptor, F_SETFD, 0);  // kept across exec
    setenv(lentLockVariable, (std::to_string(lock->descriptor) + " " + lock->path).c_str(), 1);
}

bool twFileSystem::RenameFile(const char* rawFrom, const char* rawTo) {
    std::string from = CheckName(rawFrom);
    std::string to = CheckName(rawTo);
    // The folder of from must exist already, while the folder of to is made if needed.
    if (from.empty() || to.empty() || !SaveFolderInside(from) || !MakeSaveFolder(to)) return false;
    fs::path toPath = fs::path(savePath) / to;
    // rename(2) replaces the target atomically within one file system.
    if (rename((fs::path(savePath) / from).c_str(), toPath.c_str()) != 0) {
        console.Warning("could not rename '%s' to '%s': %s", from.c_str(), to.c_str(), strerror(errno));
        return false;
    }
    // Done after the rename has worked, so writtenFiles goes on naming files as they are on disk.
    ForgetWritten(from);
    NoteWritten(to);
    return true;
}

bool twFileSystem::RemoveFile(const char* rawName) {
    std::string name = CheckName(rawName);
    std::error_code error;
    fs::path path = fs::path(savePath) / name;
    // The parent folder is tested first so that removing a file from a missing folder fails
    // without the warning of SaveFolderInside. fs::remove also gives false when there was no such
    // file.
    if (name.empty() || !fs::exists(path.parent_path(), error) || !SaveFolderInside(name) || !fs::remove(path, error))
        return false;
    ForgetWritten(name);
    return true;
}

void twFileSystem::NoteWritten(const std::string& name) {
    if (std::find(writtenFiles.begin(), writtenFiles.end(), name) == writtenFiles.end()) writtenFiles.push_back(name);
}

void twFileSystem::ForgetWritten(const std::string& name) {
    writtenFiles.erase(std::remove(writtenFiles.begin(), writtenFiles.end(), name), writtenFiles.end());
}

// Hands the list over and leaves it empty, so a name returns only if it is written again.
std::vector<std::string> twFileSystem::TakeWrittenFiles() { return std::exchange(writtenFiles, {}); }

// The first path noted for a name stays, even if a later read finds the file in another folder.
void twFileSystem::NoteRead(const std::string& name, const std::string& path) {
    for (const ReadRecord& record : readFiles)
        if (record.name == name) return;
    readFiles.push_back({name, path});
}

// Returns the length, or -1 on failure. A null buffer asks for the length and timestamp alone, yet
// the file still counts as read. The data gets a zero byte after it that the length leaves out,
// and the caller releases it with FreeFile.
int twFileSystem::ReadFile(const char* name, void** buffer, int64_t* timestamp) {
    if (buffer) *buffer = nullptr;
    veFile* file = OpenFileRead(name);
    if (!file) return -1;
    int length = file->Length();
    if (timestamp) *timestamp = file->Timestamp();
    if (buffer) {
        char* data = static_cast<char*>(malloc(size_t(length) + 1));
        // Fewer bytes than Length promised, say from a file cut short meanwhile, count as a
        // failure rather than as a shorter file.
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

// Gives four bytes per texel whatever the file holds, to be released with FreeImage. On failure
// pixels is null; a file that cannot be read gives no warning here.
void twFileSystem::LoadImage(const char* name, unsigned char** pixels, int* width, int* height) {
    *pixels = nullptr;
    *width = *height = 0;
    void* data = nullptr;
    int length = ReadFile(name, &data, nullptr);
    if (length < 0) return;
    int channels = 0;
    // A few bytes of a run-length file can claim a gigabyte of texels: the size is checked before decoding.
    constexpr int64_t largestSide = 8192;
    // Reads just the header. 16384 x 4096 is 67108864 texels, exactly the limit, and passes; one
    // more row is refused. The product is taken in 64 bits so that it cannot overflow. An
    // unreadable header goes on to the decoder, whose reason is then reported.
    if (stbi_info_from_memory(static_cast<unsigned char*>(data), length, width, height, &channels) &&
        int64_t(*width) * int64_t(*height) > largestSide * largestSide) {
        console.Warning("could not read image '%s': %d x %d texels is more than %lld x %lld", name, *width, *height,
                        static_cast<long long>(largestSide), static_cast<long long>(largestSide));
        *width = *height = 0;
        FreeFile(data);
        return;
    }
    *pixels = stbi_load_from_memory(static_cast<unsigned char*>(data), length, width, height, &channels, 4);
    if (!*pixels) console.Warning("could not read image '%s': %s", name, stbi_failure_reason());
    // The decoder hands out a buffer for an image without texels (a zero width in a PNM header, say).
    if (*pixels && (*width <= 0 || *height <= 0)) {
        console.Warning("could not read image '%s': it has no texels (%d x %d)", name, *width, *height);
        stbi_image_free(*pixels);
        *pixels = nullptr;
        *width = *height = 0;
    }
    FreeFile(data);
}

void twFileSystem::FreeImage(unsigned char* pixels) { stbi_image_free(pixels); }

// Gives the real path of an existing file, or the place under the save path when FindFile has
// none. A refused name gives an empty osPath and false.
bool twFileSystem::RelativePathToOSPath(const char* rawName, char* osPath, int osPathSize) {
    std::string name = CheckName(rawName);
    std::string path = name.empty() ? "" : FindFile(name);
    if (path.empty() && !name.empty()) path = savePath + "/" + name;
    snprintf(osPath, size_t(osPathSize), "%s", path.c_str());
    return !path.empty();
}
