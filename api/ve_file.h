#pragma once
// veFile: a file handed out by the host's file system. Typed reads and writes
// are little-endian and built on Read and Write.
#include <cstdarg>
#include <cstdint>

enum veFileSeek { FS_SEEK_SET = 0, FS_SEEK_CUR = 1, FS_SEEK_END = 2 };

class veFile {
public:
    virtual ~veFile() = default;

    // The name the file was opened with, and its path on this machine.
    virtual const char* GetName() const = 0;
    virtual const char* GetFullPath() const = 0;
    // Bytes read or written; fewer than asked means end of file or an error.
    virtual int Read(void* buffer, int length) = 0;
    virtual int Write(const void* buffer, int length) = 0;
    virtual int Length() const = 0;
    virtual int64_t Tell() const = 0;
    // 0 on success, -1 on failure.
    virtual int Seek(int64_t offset, veFileSeek origin) = 0;
    // Time of the last change, in seconds since the epoch.
    virtual int64_t Timestamp() const = 0;
    virtual int VPrintf(const char* fmt, va_list args) = 0;
    // False once any write on this file has failed.
    virtual bool Good() const = 0;
    // Hands everything buffered to the operating system; false when that fails
    // (a full disk), and Good() is false from then on. Check it before trusting
    // a written file: closing does not report what it could not write.
    virtual bool Flush() = 0;

    int Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, fmt);
        int written = VPrintf(fmt, args);
        va_end(args);
        return written;
    }

    template <typename T>
    bool ReadValue(T& value) {
        return Read(&value, int(sizeof(T))) == int(sizeof(T));
    }
    template <typename T>
    bool WriteValue(const T& value) {
        return Write(&value, int(sizeof(T))) == int(sizeof(T));
    }
    bool ReadInt(int32_t& value) { return ReadValue(value); }
    bool ReadFloat(float& value) { return ReadValue(value); }
    bool ReadFloats(float* values, int count) { return Read(values, count * 4) == count * 4; }
    bool WriteInt(int32_t value) { return WriteValue(value); }
    bool WriteFloat(float value) { return WriteValue(value); }
};
