#pragma once
// Helpers of the image tests: a host with a current GL context whose console,
// for the module too, records every message; the surface tree system started
// with its renderer resources; Targa files built in memory; the bytes this
// process has read from files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/recording_console.h"
#include "support/test_host.h"

class twImageTest : public testing::Test {
protected:
    // Makes the GL context current and starts the surface tree system.
    void SetUp() override;
    void TearDown() override;

    // Sets a console variable of the host.
    void SetVariable(const std::string& name, const std::string& value);
    // Starts the surface tree system again after variables changed.
    void Restart();
    // Writes bytes to a file under the save folder, where reads look first.
    void WriteFile(const std::string& relativeName, const std::string& bytes) { test.WriteFile(relativeName, bytes); }
    // True when a print or a warning holds text.
    bool Printed(const std::string& text) const;
    bool Warned(const std::string& text) const;

    twTestHost test;
    twRecordingConsole console;

private:
    HostConsole* previousHostConsole = nullptr;
};

// An uncompressed Targa file: header fields and the pixel bytes as stored.
struct twTarga {
    int type = 2;
    int colorMapType = 0;
    int width = 0;
    int height = 0;
    int pixelSize = 24;
    bool topRowFirst = false;
    std::string id;      // image ID bytes
    std::string pixels;  // rows as stored, blue-green-red[-alpha] or grey

    // The header followed by the ID and the pixels.
    std::string Bytes() const;
};

// A Targa file of width × height texels whose stored texel at (column, stored
// row) has the bytes byteOf(column, row, channel).
twTarga PatternTarga(int width, int height, int pixelSize, bool topRowFirst);
// The byte PatternTarga stores for channel of the texel at column and stored row.
uint8_t PatternByte(int column, int storedRow, int channel);

// Bytes read by this process through read calls so far (rchar of /proc/self/io).
uint64_t BytesReadSoFar();
