/*
 * Reads and writes a string through one shared position, as a file on disk would. Writes overwrite
 * from that position and lengthen the text only past its end.
 */
#include "support/memory_file.h"

#include <algorithm>
#include <cstring>

#include "lib/ve_str.h"

twMemoryFile::twMemoryFile(std::string name, std::string initialText)
    : name(std::move(name)), text(std::move(initialText)) {}

int twMemoryFile::Read(void* buffer, int length) {
    size_t count = std::min(size_t(std::max(length, 0)), text.size() - position);
    memcpy(buffer, text.data() + position, count);
    position += count;
    return int(count);
}

int twMemoryFile::Write(const void* buffer, int length) {
    if (length <= 0) return 0;
    size_t count = size_t(length);
    if (position + count > text.size()) text.resize(position + count);
    memcpy(text.data() + position, buffer, count);
    position += count;
    return length;
}

// A target outside 0 to the text's size returns -1 and leaves the position alone. Read relies on
// this: its size minus position would otherwise wrap round.
int twMemoryFile::Seek(int64_t offset, veFileSeek origin) {
    int64_t base = origin == FS_SEEK_SET ? 0 : origin == FS_SEEK_CUR ? int64_t(position) : int64_t(text.size());
    if (base + offset < 0 || base + offset > int64_t(text.size())) return -1;
    position = size_t(base + offset);
    return 0;
}

int twMemoryFile::VPrintf(const char* fmt, va_list args) {
    veStr text;
    int length = text.VFormat(fmt, args);
    // Formatted text goes through Write, so it also lands at the current position.
    return Write(text.c_str(), length);
}
