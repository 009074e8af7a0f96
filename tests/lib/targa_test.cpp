// veTargaView: what it reads in place, where a bottom-up file's rows lie, and
// every file it refuses; EncodeTarga's files read back through it.
#include <gtest/gtest.h>

#include "lib/targa.h"
#include "support/targa.h"

namespace {

// Copies by iterators, not as a C string, because a Targa header and its pixels contain zero
// bytes.
std::vector<uint8_t> BytesOf(const twTarga& targa) {
    std::string bytes = targa.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// 3 x 2 grey texels 0 to 5 in reading order, stored either way up, after an ID.
twTarga GreyTarga(bool topRowFirst) {
    twTarga targa;
    targa.type = 3;
    targa.width = 3;
    targa.height = 2;
    targa.pixelSize = 8;
    targa.topRowFirst = topRowFirst;
    targa.id = "id";
    // The bottom-up file stores the lower row, 3 to 5, first, so both files show the same picture.
    // The braces list single characters; a string literal would end at the first zero.
    targa.pixels = topRowFirst ? std::string{0, 1, 2, 3, 4, 5} : std::string{3, 4, 5, 0, 1, 2};
    return targa;
}

TEST(TargaView, TexelsAreFoundFromTheTopWhicheverWayTheRowsAreStored) {
    for (bool topRowFirst : {true, false}) {
        // The view points into this vector, so the vector has to outlive it and must not change
        // size after the read.
        std::vector<uint8_t> file = BytesOf(GreyTarga(topRowFirst));
        file.push_back(99);  // a footer is passed over
        veTargaView view = ReadTarga(file);
        ASSERT_EQ((std::vector<int>{3, 2, 1}), (std::vector<int>{view.Width(), view.Height(), view.BytesPerPixel()}));
        // Texel (1, 1) must be 4 in both files, although it lies at pixel offset 4 in one and at
        // offset 1 in the other.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(y * 3 + x, *view.Texel(x, y)) << topRowFirst << " " << x << ", " << y;
        EXPECT_EQ(file.data() + 18 + 2, view.Pixels());  // after the ID, not copied
        // 3 x 2 texels of one byte each; the footer byte is not counted.
        EXPECT_EQ(6u, view.PixelBytes());
    }
}

TEST(TargaView, FilesOtherThanUncompressedTrueColourOrGreyAreRefusedWithTheReason) {
    // Starts from a fresh valid file each time, so a case differs from it only by the change it
    // names.
    auto with = [](auto change) {
        twTarga targa = GreyTarga(true);
        change(targa);
        return BytesOf(targa);
    };
    // 18 header bytes, 2 of ID and 6 of pixels make 26, hence the 25 in the message once one is
    // cut off.
    std::vector<uint8_t> whole = BytesOf(GreyTarga(true));
    // The ID ends at byte 218, so a file cut to 100 bytes stops inside it and the pixels would
    // start past the end.
    std::vector<uint8_t> longId = with([](twTarga& t) { t.id = std::string(200, 'i'); });
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "shorter than a Targa header"},
        {"header cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 17), "shorter than a Targa header"},
        {"one pixel byte short", std::vector<uint8_t>(whole.begin(), whole.end() - 1),
         "the pixels of 3 x 2 texels do not fit in 25 bytes"},
        {"cut inside the ID", std::vector<uint8_t>(longId.begin(), longId.begin() + 100),
         "the pixels of 3 x 2 texels do not fit in 100 bytes"},
        {"run-length", with([](twTarga& t) { t.type = 10; }), "image type 10 with colour map type 0"},
        {"colour map", with([](twTarga& t) { t.colorMapType = 1; }), "image type 3 with colour map type 1"},
        {"16 bits", with([](twTarga& t) { t.pixelSize = 16; }), "16 bits per pixel (8, 24 or 32 are read)"},
    };
    for (const Case& c : cases) {
        veTargaView view;
        std::string error;
        EXPECT_FALSE(view.Read(c.bytes.data(), c.bytes.size(), error)) << c.name;
        // A position of 0 means the message begins with the reason; more text may follow it.
        EXPECT_EQ(error.find(c.reason), 0u) << c.name << ": " << error;
        // A refused file has to leave the view empty, so that a caller who overlooks the result
        // finds no texels to read.
        EXPECT_EQ(nullptr, view.Pixels()) << c.name;
        EXPECT_EQ(0, view.Width()) << c.name;
    }
}

TEST(TargaView, ReadsBackWhatEncodeTargaWrites) {
    const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};  // two texels, one a row
    std::string error;
    std::vector<unsigned char> file = EncodeTarga(rgba, 1, 2, 4, true, true, error);
    veTargaView view = ReadTarga(file);
    // Type 2 is uncompressed true colour. The descriptor 0x28 is 0x20, the top row stored first,
    // plus 8 alpha bits.
    EXPECT_EQ((std::vector<int>{2, 32, 0x28}),
              (std::vector<int>{view.Header().imageType, view.Header().pixelSize, view.Header().descriptor}));
    // Flipped: the last row given is the top; swapped: stored blue first.
    EXPECT_EQ((std::vector<uint8_t>{7, 6, 5, 8}), std::vector<uint8_t>(view.Texel(0, 0), view.Texel(0, 0) + 4));
    // Swapping exchanges the first and third bytes and leaves alpha in place: 1, 2, 3, 4 is stored
    // as 3, 2, 1, 4.
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 4}), std::vector<uint8_t>(view.Texel(0, 1), view.Texel(0, 1) + 4));
}

}  // namespace
