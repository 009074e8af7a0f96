#pragma once
// arOutputFile: a compile output under the save path that appears under its
// name only once it is complete. The host's file system writes it under a
// temporary name of this process, every write checked, and renames it when
// published: a reader never sees half a file under an output's name, and an
// output that fails leaves nothing behind. A file of the same name from an
// earlier compile stays until the new one replaces it.
//
// Messages are the caller's: the operations report failure and the host's file
// system prints the reason it knows.
//
// arOutputLock: the lock on a map's outputs in the save folder, held while one
// compile writes them, so that a second compile of the map into the same
// folder is refused rather than mixing its blocks with the first's.
#include <cstdint>

#include "lib/ve_str.h"

class veFile;
struct veFileLock;

namespace arSurfaceTree {

class arOutputFile {
public:
    arOutputFile() = default;
    // Abandons a file not yet published.
    ~arOutputFile();
    arOutputFile(const arOutputFile&) = delete;
    arOutputFile& operator=(const arOutputFile&) = delete;

    // Starts writing `fileName` (abandoning any file begun before). False when
    // the temporary file cannot be opened.
    [[nodiscard]] bool Open(const char* fileName);
    bool IsOpen() const { return file != nullptr; }
    const veStr& GetName() const { return name; }

    // Writes every byte; false when fewer were written.
    [[nodiscard]] bool Write(const void* data, int length);
    // Moves to an offset from the start; false when it cannot.
    [[nodiscard]] bool Seek(int64_t offset);
    int64_t Tell() const;

    // Hands everything written to the operating system, the file still under
    // its temporary name. False when any byte did not reach it; the file is
    // then abandoned.
    [[nodiscard]] bool Close();
    // Gives the closed file its name. False, with the temporary file removed,
    // when that fails.
    [[nodiscard]] bool Publish();
    // Close, then Publish.
    [[nodiscard]] bool Commit() { return Close() && Publish(); }
    // Closes the file if open and deletes it; nothing appears under the name.
    // Nothing happens when no file was begun.
    void Abandon();

private:
    veStr name;
    veFile* file = nullptr;  // open from Open until published or abandoned
    bool closed = false;     // every byte reached the operating system
};

class arOutputLock {
public:
    // Locks "<map>.lock" under the save path; IsHeld() is false, after the
    // host's warning, when another process holds it.
    explicit arOutputLock(const char* mapName);
    ~arOutputLock();
    arOutputLock(const arOutputLock&) = delete;
    arOutputLock& operator=(const arOutputLock&) = delete;

    bool IsHeld() const { return lock != nullptr; }

private:
    veFileLock* lock;
};

}  // namespace arSurfaceTree
