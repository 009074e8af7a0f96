#pragma once
// twFileSystem: files by relative name over a search path of the save path, the
// game folders in the order given, then base/. Reads take the first match; writes
// go under the save path, creating folders, through a temporary file of this
// process ("<name>.tw-<host>-<pid>-<n>.tmp", created exclusively and never
// through a link) renamed into place when closed. A name that is empty, absolute
// or climbs with "..", and a file or folder whose real path leaves the search
// path, are refused with a warning that names it.
#include <filesystem>
#include <string>
#include <vector>

#include "api/host_filesystem.h"

class twConsole;

class twFileSystem : public HostFileSystem {
public:
    twFileSystem(twConsole& console, std::string savePath, std::vector<std::string> gameFolders,
                 std::string baseFolder);

    veFileList* ListFiles(const char* folder, const char* extension) override;
    void FreeFileList(veFileList* list) override;
    veFile* OpenFileRead(const char* name) override;
    veFile* OpenFileWrite(const char* name) override;
    bool CloseFile(veFile* file) override;
    void DiscardFile(veFile* file) override;
    veFileLock* LockFile(const char* name) override;
    void UnlockFile(veFileLock* lock) override;
    // Lends a lock this process holds to the processes it starts (twhost
    // --jobs, whose jobs share the map's lock): they find it in their
    // environment, and their LockFile of the same name borrows it instead of
    // finding it taken. A borrowed lock is neither deleted nor closed by UnlockFile.
    void LendLock(veFileLock* lock);
    bool RenameFile(const char* from, const char* to) override;
    bool RemoveFile(const char* name) override;
    int ReadFile(const char* name, void** buffer, int64_t* timestamp) override;
    void FreeFile(void* buffer) override;
    void LoadImage(const char* name, unsigned char** pixels, int* width, int* height) override;
    void FreeImage(unsigned char* pixels) override;
    bool RelativePathToOSPath(const char* name, char* osPath, int osPathSize) override;

    // The search path, first searched first.
    const std::vector<std::string>& SearchPath() const { return searchPath; }
    const std::string& SavePath() const { return savePath; }
    // The real path of the first existing match, or "" when there is none or
    // (with a warning) it lies outside the search path.
    std::string FindFile(const std::string& name) const;
    // The name with '/' separators, or "" (with a warning) when it is refused.
    std::string CheckName(const char* name) const;
    // Why a name is refused, or null when it is acceptable.
    static const char* RefusalReason(const std::string& name);
    // The names written since the last call — opened for writing or renamed
    // into, and not renamed away or removed since — in that order, each once.
    std::vector<std::string> TakeWrittenFiles();
    // A file read: its name and the operating-system path it was read from.
    struct ReadRecord {
        std::string name;
        std::string path;
    };
    // Notes a file read other than through OpenFileRead (the model importer).
    void NoteRead(const std::string& name, const std::string& path);
    // Every file read so far, in first-read order, each once.
    const std::vector<ReadRecord>& ReadFiles() const { return readFiles; }

private:
    // Whether a real path lies inside one of the search path's folders.
    bool InsideSearchPath(const std::filesystem::path& realPath) const;
    // Makes the save path's folder for `name` (a relative name checked by
    // CheckName); false, with the reason, when it cannot or leaves the save path.
    bool MakeSaveFolder(const std::string& name) const;
    // Whether the existing save path folder for `name` lies inside the save
    // path by its real path; false with a warning when it does not.
    bool SaveFolderInside(const std::string& name) const;
    void NoteWritten(const std::string& name);
    void ForgetWritten(const std::string& name);

    twConsole& console;
    std::string savePath;
    std::vector<std::string> searchPath;
    std::vector<std::string> writtenFiles;
    std::vector<ReadRecord> readFiles;
};
