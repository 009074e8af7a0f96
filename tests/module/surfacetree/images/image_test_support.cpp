/*
 * Gives the image tests a running surface tree system, Targa bytes and a count of the bytes read.
 * SetUp installs the recording console before anything starts, and TearDown puts the former one
 * back after Shutdown, so messages from both ends are recorded. PatternTarga takes its pixels from
 * PatternByte, so a test can work out any stored byte, and twTarga::Bytes sets the header before
 * them.
 */
#include "image_test_support.h"

#include <fstream>

#include "lib/ve_lib.h"
#include "tool/host_services.h"
#include "tool/module_variables.h"
#include "tool/ar_surface_tree_system.h"

void twImageTest::SetUp() {
    previousHostConsole = hostConsole;
    hostConsole = &console;
    ASSERT_TRUE(test.StartGL());
    arConsoleVariable::RegisterStaticVariables();
    arSurfaceTreeSystem::Get().Startup(true);
}

void twImageTest::TearDown() {
    arSurfaceTreeSystem::Get().Shutdown();
    hostConsole = previousHostConsole;
}

void twImageTest::SetVariable(const std::string& name, const std::string& value) {
    test.Host().cvars.Set(name, value);
}

void twImageTest::Restart() {
    arSurfaceTreeSystem::Get().Shutdown();
    arSurfaceTreeSystem::Get().Startup(true);
}

bool twImageTest::Printed(const std::string& text) const {
    for (const std::string& print : console.prints)
        if (print.find(text) != std::string::npos) return true;
    return false;
}

bool twImageTest::Warned(const std::string& text) const {
    for (const std::string& warning : console.warnings)
        if (warning.find(text) != std::string::npos) return true;
    return false;
}

// Width and height are stored low byte first: 300 becomes 0x2c, 0x01. Header bytes not set here
// stay 0.
std::string twTarga::Bytes() const {
    std::string bytes(18, '\0');
    bytes[0] = char(id.size());
    bytes[1] = char(colorMapType);
    bytes[2] = char(type);
    bytes[12] = char(width & 0xff);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xff);
    bytes[15] = char(height >> 8);
    bytes[16] = char(pixelSize);
    bytes[17] = char(topRowFirst ? 0x20 : 0);
    return bytes + id + pixels;
}

uint8_t PatternByte(int column, int storedRow, int channel) {
    return uint8_t(column * 7 + storedRow * 13 + channel * 101);
}

twTarga PatternTarga(int width, int height, int pixelSize, bool topRowFirst) {
    twTarga targa;
    // In Targa files, type 3 is uncompressed grey and type 2 uncompressed true colour.
    targa.type = pixelSize == 8 ? 3 : 2;
    targa.width = width;
    targa.height = height;
    targa.pixelSize = pixelSize;
    targa.topRowFirst = topRowFirst;
    int bytesPerPixel = pixelSize / 8;
    targa.pixels.resize(size_t(width) * height * bytesPerPixel);
    size_t at = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            for (int channel = 0; channel < bytesPerPixel; ++channel)
                targa.pixels[at++] = char(PatternByte(column, row, channel));
    return targa;
}

uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    // The file holds pairs such as rchar: 1234; if it cannot be opened, the loop does not run and
    // the result is 0.
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}
