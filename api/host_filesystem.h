#pragma once
// Files by relative name ("maps/demo.sft"). Reads search the save path, then each
// game folder, then base/; writes land under the save path. Names that would leave
// the search path ("..", absolute names), and files whose real path (after every
// link) lies outside it, are refused.
#include <cstdint>

#include "ve_file.h"

// A lock held on a name under the save path (LockFile).
struct veFileLock;

class veFileList {
public:
    virtual ~veFileList() = default;
    virtual int GetNumFiles() const = 0;
    // Relative to the folder that was listed.
    virtual const char* GetFile(int index) const = 0;
};

class HostFileSystem {
public:
    virtual ~HostFileSystem() = default;
    // Files in folder (relative to every search path, merged) whose names end with extension.
    virtual veFileList* ListFiles(const char* folder, const char* extension) = 0;
    virtual void FreeFileList(veFileList* list) = 0;
    // Null when the file cannot be found or opened; the reason is printed as a warning
    // for names that are refused.
    virtual veFile* OpenFileRead(const char* name) = 0;
    // A file written under a temporary name of this process, created afresh
    // (never through a link), that takes its name only when CloseFile finds
    // every write succeeded: a reader never sees half a file, and two writers
    // never share one.
    virtual veFile* OpenFileWrite(const char* name) = 0;
    // Closes a file. One opened for writing replaces any file of its name in
    // one step when every write succeeded, and is deleted otherwise; false,
    // with a warning giving the reason, when it did not take its name.
    virtual bool CloseFile(veFile* file) = 0;
    // Closes a file opened for writing and deletes it: nothing appears under
    // its name, and a file of that name from before stays.
    virtual void DiscardFile(veFile* file) = 0;
    // Holds the lock `name` under the save path until UnlockFile or the end of
    // the process. Null, with a warning naming the file, when another process
    // holds it or it cannot be made.
    virtual veFileLock* LockFile(const char* name) = 0;
    virtual void UnlockFile(veFileLock* lock) = 0;
    // Gives a file under the save path another name there, replacing a file of
    // that name in one step: a reader sees the old file or the new one, never a
    // mixture. False, with a warning naming both, when it cannot.
    virtual bool RenameFile(const char* from, const char* to) = 0;
    // Deletes a file under the save path; false when there is none or it stays.
    virtual bool RemoveFile(const char* name) = 0;
    // Whole file into a new buffer (zero-terminated, freed with FreeFile): length, or -1.
    virtual int ReadFile(const char* name, void** buffer, int64_t* timestamp = nullptr) = 0;
    virtual void FreeFile(void* buffer) = 0;
    // Any image the host reads, as 4-byte RGBA texels, top row first; null pixels when
    // it cannot be read. Freed with FreeImage.
    virtual void LoadImage(const char* name, unsigned char** pixels, int* width, int* height) = 0;
    virtual void FreeImage(unsigned char* pixels) = 0;
    // Where a relative name lives on this machine (the first match of the search
    // path, or under the save path when nothing matches); empty for a refused name.
    virtual bool RelativePathToOSPath(const char* name, char* osPath, int osPathSize) = 0;
};
