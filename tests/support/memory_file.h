#pragma once
// twMemoryFile: a veFile over a text in memory, for unit tests of writers and readers.
#include <gtest/gtest.h>

#include <string>

#include "api/ve_file.h"

class twMemoryFile : public veFile {
public:
    explicit twMemoryFile(std::string name = "memory", std::string initialText = "");

    const char* GetName() const override { return name.c_str(); }
    const char* GetFullPath() const override { return name.c_str(); }
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    int Length() const override { return int(text.size()); }
    int64_t Tell() const override { return int64_t(position); }
    int Seek(int64_t offset, veFileSeek origin) override;
    int64_t Timestamp() const override { return 0; }
    int VPrintf(const char* fmt, va_list args) override;
    bool Good() const override { return true; }
    bool Flush() override { return true; }

    // Everything written so far.
    const std::string& Text() const { return text; }

private:
    std::string name;
    std::string text;
    size_t position = 0;
};

// What an object's Save(veFile&) writes.
template <typename Saved>
std::string SavedText(const Saved& saved) {
    twMemoryFile file;
    EXPECT_TRUE(saved.Save(file));
    return file.Text();
}
