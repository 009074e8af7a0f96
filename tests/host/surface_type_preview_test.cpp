// The host's reading of surface-type files for the previews, and the picture
// it draws of one: a colour per type, black for no type, a legend beside it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/surface_type_file.h"
#include "host/surface_type_picture.h"

namespace {

// Builds surface-type files in memory, whole or damaged in one place, and checks how they are
// parsed and drawn. StmBytes lays out a valid file; each damaged case alters a fresh copy and
// expects its own error and an emptied result. The picture tests skip the parser: they fill a
// twSurfaceTypeFile by hand, draw it, and look at single pixels of the mask on the left or at the
// legend on the right.
void PutLittleEndian(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// A surface-type file of width x height with the names, mask index
// (x + y) % 3 and picture bytes counting up.
std::vector<unsigned char> StmBytes(uint32_t width, uint32_t height, const std::vector<std::string>& names) {
    // Reserves the 32-byte header, which is filled in last because the mask and picture offsets
    // are known only once the names are written. For 3 x 2 with "grass", "" and "rock", the names
    // take 6 + 1 + 5 = 12 bytes, so the mask starts at 44, the picture at 50, and the file ends at
    // 68.
    std::vector<unsigned char> bytes(32);
    memcpy(bytes.data(), "VSTM", 4);
    // The + 1 takes the terminating zero along; an empty name is that single byte.
    for (const std::string& name : names) bytes.insert(bytes.end(), name.c_str(), name.c_str() + name.size() + 1);
    size_t maskOffset = bytes.size();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) bytes.push_back(static_cast<unsigned char>((x + y) % 3));
    size_t diffuseOffset = bytes.size();
    for (uint32_t i = 0; i < width * height * 3; ++i) bytes.push_back(static_cast<unsigned char>(i));
    const uint32_t fields[] = {
        2, width, height, uint32_t(names.size()), 32, uint32_t(maskOffset), uint32_t(diffuseOffset)};
    // The seven fields fill bytes 4 to 31, right after the magic: the number of names, field 3,
    // lands at 16. The damaged cases patch these same offsets.
    for (size_t i = 0; i < 7; ++i) PutLittleEndian(bytes, 4 + 4 * i, fields[i]);
    return bytes;
}

TEST(SurfaceTypeFileReading, AWholeFileIsReadByItsOffsets) {
    std::vector<unsigned char> bytes = StmBytes(3, 2, {"grass", "", "rock"});
    twSurfaceTypeFile file;
    std::string error;
    ASSERT_TRUE(ParseSurfaceTypeFile(bytes.data(), bytes.size(), file, error)) << error;
    EXPECT_EQ(3, file.width);
    EXPECT_EQ(2, file.height);
    EXPECT_EQ((std::vector<std::string>{"grass", "", "rock"}), file.names);
    EXPECT_EQ((std::vector<unsigned char>{0, 1, 2, 1, 2, 0}), file.mask);
    ASSERT_EQ(18u, file.diffuse.size());
    EXPECT_EQ(17, file.diffuse[17]);
}

// damage is a plain function pointer, so the lambdas in the table must capture nothing. error is
// the whole message, compared for equality.
struct DamagedCase {
    const char* label;
    void (*damage)(std::vector<unsigned char>& bytes);
    const char* error;
};

// The undamaged file has 67 bytes: names at 32, mask at 43, picture at 49. The picture ends
// exactly with the file, so losing one byte cuts it short. A count of 1000 names cannot be met, as
// the bytes from 32 on hold only five zeros.
const DamagedCase damagedCases[] = {
    {"shorter than a header", [](std::vector<unsigned char>& bytes) { bytes.resize(31); }, "shorter than its header"},
    {"another magic", [](std::vector<unsigned char>& bytes) { bytes[0] = 'X'; }, "not a surface-type file"},
    {"version 3", [](std::vector<unsigned char>& bytes) { PutLittleEndian(bytes, 4, 3); }, "not version 2"},
    {"no width", [](std::vector<unsigned char>& bytes) { PutLittleEndian(bytes, 8, 0); }, "an impossible size"},
    {"a giant", [](std::vector<unsigned char>& bytes) { PutLittleEndian(bytes, 12, 0xffffffff); },
     "an impossible size"},
    {"mask past the end", [](std::vector<unsigned char>& bytes) { PutLittleEndian(bytes, 24, 0xfffffff0); },
     "the mask runs past the end"},
    {"picture cut short", [](std::vector<unsigned char>& bytes) { bytes.pop_back(); }, "the picture runs past the end"},
    {"more names than there are", [](std::vector<unsigned char>& bytes) { PutLittleEndian(bytes, 16, 1000); },
     "a name has no terminating zero"},
    {"names past the end", [](std::vector<unsigned char>& bytes) { PutLittleEndian(bytes, 20, 0x7fffffff); },
     "the names run past the end"},
};

// GoogleTest finds this by its name and argument type, and prints the label instead of the
// parameter's raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

class DamagedSurfaceTypeFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSurfaceTypeFile, IsRefusedWithItsReasonAndNothingRead) {
    std::vector<unsigned char> bytes = StmBytes(3, 2, {"grass", "rock"});
    GetParam().damage(bytes);
    twSurfaceTypeFile file;
    // Old content shows that a refused file also clears what the result held before.
    file.names = {"left over"};
    std::string error;
    EXPECT_FALSE(ParseSurfaceTypeFile(bytes.data(), bytes.size(), file, error));
    EXPECT_EQ(GetParam().error, error);
    EXPECT_TRUE(file.names.empty() && file.mask.empty() && file.diffuse.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSurfaceTypeFile, ::testing::ValuesIn(damagedCases));

// Pixels take four bytes, with no padding between rows: in a picture 10 wide, (2, 1) starts at (1
// * 10 + 2) * 4 = 48. The fourth byte is left out of the result. x and y must lie inside the
// picture.
std::array<unsigned char, 3> PixelAt(const twPicture& picture, int x, int y) {
    const unsigned char* pixel = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
    return {pixel[0], pixel[1], pixel[2]};
}

// The colours in the picture right of the mask.
std::set<std::array<unsigned char, 3>> LegendColours(const twPicture& picture, int maskWidth) {
    std::set<std::array<unsigned char, 3>> colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = maskWidth; x < picture.width; ++x) colours.insert(PixelAt(picture, x, y));
    return colours;
}

TEST(SurfaceTypePicture, EveryTypeItsColourInTheMaskAndTheLegend) {
    twSurfaceTypeFile file;
    file.width = 3;
    file.height = 2;
    file.names = {"grass", "rock"};
    file.mask = {0, 1, 255, 1, 0, 2};  // 255 and 2 name no type
    twPicture picture = DrawSurfaceTypePicture(file);
    // These sizes must hold before PixelAt is used, or it would read outside the pixels.
    ASSERT_GT(picture.width, file.width);
    ASSERT_GE(picture.height, file.height);
    ASSERT_EQ(size_t(picture.width) * size_t(picture.height) * 4, picture.pixels.size());
    const std::array<unsigned char, 3> black = {0, 0, 0};
    EXPECT_EQ(SurfaceTypeColour(0), PixelAt(picture, 0, 0));
    EXPECT_EQ(SurfaceTypeColour(1), PixelAt(picture, 1, 0));
    EXPECT_EQ(black, PixelAt(picture, 2, 0));
    EXPECT_EQ(black, PixelAt(picture, 2, 1));
    std::set<std::array<unsigned char, 3>> legend = LegendColours(picture, file.width);
    for (const auto& colour : {SurfaceTypeColour(0), SurfaceTypeColour(1), black})
        EXPECT_EQ(1u, legend.count(colour)) << int(colour[0]) << " " << int(colour[1]) << " " << int(colour[2]);

    // Without a texel of no type, the legend has no black swatch.
    file.mask = {0, 1, 1, 1, 0, 0};
    // Looks at each pixel right of the mask, so the legend's background and lettering may not be
    // pure black either.
    EXPECT_EQ(0u, LegendColours(DrawSurfaceTypePicture(file), file.width).count(black));
}

TEST(SurfaceTypePicture, EveryIndexHasAColourOfItsOwn) {
    // Starting with black, the colour for no type, makes an index drawn black fail just like one
    // that repeats an earlier colour.
    std::set<std::array<unsigned char, 3>> colours = {{0, 0, 0}};
    for (int index = 0; index < 255; ++index) EXPECT_TRUE(colours.insert(SurfaceTypeColour(index)).second) << index;
}

TEST(SurfaceTypePicture, NamesOutsidePrintableAsciiAreDrawnSafely) {
    twSurfaceTypeFile file;
    file.width = file.height = 1;
    // Where char is signed, 0xff and 0x80 are negative, so one used directly as an index into a
    // glyph table would land before its start.
    file.names = {std::string("\x01\xff\x80 tab\there")};
    file.mask = {0};
    twPicture picture = DrawSurfaceTypePicture(file);
    EXPECT_GT(picture.width, 1);
}

}  // namespace
