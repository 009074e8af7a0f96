/*
 * Draws a surface-type mask in colour, with a legend panel to its right, into an RGBA buffer.
 * DrawSurfaceTypePicture gathers the legend first, because its widest name and its number of rows
 * help decide the picture's size. It then fills the ground, colours the texels from the legend and
 * draws the legend's rows. All drawing goes through twCanvas, where Text ends in Fill and Fill in
 * Put.
 */
#include "host/surface_type_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// Characters built from rectangles: text without a font file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

#include "host/surface_type_file.h"

namespace {

using twColour = std::array<unsigned char, 3>;

const twColour palette[] = {
    {86, 160, 60},  {222, 196, 132}, {128, 128, 136}, {245, 245, 250}, {52, 120, 220},  {214, 64, 52},
    {140, 70, 170}, {240, 150, 30},  {40, 190, 200},  {130, 90, 60},   {230, 110, 170}, {190, 210, 60},
};
constexpr int paletteSize = int(sizeof(palette) / sizeof(palette[0]));
const twColour noTypeColour = {0, 0, 0};
const twColour panelColour = {48, 48, 48};
const twColour textColour = {240, 240, 240};

// Legend layout in pixels; the font's units are drawn textScale pixels wide.
constexpr int textScale = 2;
constexpr int margin = 16;
constexpr int swatchSide = 24;
constexpr int rowHeight = 36;
constexpr int textGap = 12;

// Hue in degrees to red, green and blue: the three channels read the same curve at offsets 5, 3
// and 1. Hue 0 gives k = 5, 3, 1 and weights 0, 1, 1, so about 230, 80, 80, a red.
twColour FromHue(float hue) {
    // Saturation 0.65, value 0.9.
    auto channel = [hue](float offset) {
        float k = std::fmod(offset + hue / 60.0f, 6.0f);
        float weight = std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
        return static_cast<unsigned char>(std::lround(255 * 0.9f * (1 - 0.65f * weight)));
    };
    return {channel(5), channel(3), channel(1)};
}

// The font has the printable ASCII characters only; it reads past its tables
// for any other.
std::string Printable(const std::string& text) {
    std::string printable = text;
    // Works byte by byte, so a UTF-8 letter of two bytes becomes two question marks. Where char is
    // signed, bytes from 128 up are negative and are caught by c < 32.
    for (char& c : printable)
        if (c < 32 || c > 126) c = '?';
    return printable;
}

// Refers to the picture without owning it: the picture must outlive the canvas, and its size and
// pixels must be set before anything is drawn.
class twCanvas {
public:
    explicit twCanvas(twPicture& picture) : picture(picture) {}

    // Covers x0 to x1 - 1 and y0 to y1 - 1, clipped to the picture, so a rectangle may lie partly
    // or wholly outside it.
    void Fill(int x0, int y0, int x1, int y1, const twColour& colour) {
        for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x) Put(x, y, colour);
    }
    // Leaves the bounds to its caller: x and y must lie inside the picture. Every pixel written
    // becomes opaque.
    void Put(int x, int y, const twColour& colour) {
        unsigned char* pixel = &picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
        std::copy(colour.begin(), colour.end(), pixel);
        pixel[3] = 255;
    }
    // The text with its top left corner at (x, y).
    void Text(int x, int y, const std::string& text, const twColour& colour) {
        std::string printable = Printable(text);
        // A quad takes 64 bytes, so 300 bytes a character hold four quads and more, and the extra
        // 1024 help short texts. The font routine stops at the size it is given, so a shortage
        // would only cut the text.
        std::vector<char> quads(printable.size() * 300 + 1024);
        int count = stb_easy_font_print(0, 0, printable.data(), nullptr, quads.data(), int(quads.size()));
        // Four vertices a quad, each x, y, z floats and four bytes of colour.
        constexpr size_t vertexBytes = 16;
        for (int quad = 0; quad < count; ++quad) {
            float corners[2][2];
            // Vertices 0 and 2 are the top left and bottom right corners: quad 1 has them at bytes
            // 64 and 96. The floats are copied out because the buffer is one of chars.
            memcpy(corners[0], &quads[size_t(quad) * 4 * vertexBytes], sizeof(corners[0]));
            memcpy(corners[1], &quads[(size_t(quad) * 4 + 2) * vertexBytes], sizeof(corners[1]));
            Fill(x + int(corners[0][0] * textScale), y + int(corners[0][1] * textScale),
                 x + int(corners[1][0] * textScale), y + int(corners[1][1] * textScale), colour);
        }
    }

private:
    twPicture& picture;
};

// Measures the text after Printable, as Text draws it, so the panel's width fits what appears.
int TextWidth(const std::string& text) {
    std::string printable = Printable(text);
    return stb_easy_font_width(printable.data()) * textScale;
}

}  // namespace

// The index must not be negative. Index 12 is the first beyond the palette: 12 x 137.50776 is
// about 1650.09, less four full turns a hue of 210.09.
twColour SurfaceTypeColour(int index) {
    if (index < paletteSize) return palette[index];
    return FromHue(std::fmod(float(index) * 137.50776f, 360.0f));
}

twPicture DrawSurfaceTypePicture(const twSurfaceTypeFile& file) {
    int count = int(file.names.size());
    std::vector<std::pair<std::string, twColour>> legend;
    // Entry i of the legend is type i, which the mask loop below relies on; the entry for no type
    // therefore has to come last.
    for (int i = 0; i < count; ++i) legend.emplace_back(file.names[size_t(i)], SurfaceTypeColour(i));
    bool untyped =
        std::any_of(file.mask.begin(), file.mask.end(), [count](unsigned char index) { return index >= count; });
    if (untyped) legend.emplace_back("(no type)", noTypeColour);

    int textWidth = 0;
    for (const auto& entry : legend) textWidth = std::max(textWidth, TextWidth(entry.first));
    // With a widest name of 100 pixels this is 32 + 24 + 12 + 100 = 168.
    int panelWidth = 2 * margin + swatchSide + textGap + textWidth;
    twPicture picture;
    picture.width = file.width + panelWidth;
    // The taller of mask and legend decides: 10 rows need 32 + 360 = 392 pixels, so below a mask
    // 256 high the panel colour stays visible.
    picture.height = std::max(file.height, 2 * margin + int(legend.size()) * rowHeight);
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height) * 4, 0);
    twCanvas canvas(picture);

    canvas.Fill(0, 0, picture.width, picture.height, panelColour);
    for (int y = 0; y < file.height; ++y)
        for (int x = 0; x < file.width; ++x) {
            int index = file.mask[size_t(y) * size_t(file.width) + size_t(x)];
            // With 3 names, indexes 0 to 2 are types and 3 to 255 are none, so the index is
            // compared with count and not with the legend's size, which may be one more.
            canvas.Put(x, y, index < count ? legend[size_t(index)].second : noTypeColour);
        }
    for (size_t row = 0; row < legend.size(); ++row) {
        int x = file.width + margin, y = margin + int(row) * rowHeight;
        // A light frame, so that a black swatch shows on the dark panel.
        canvas.Fill(x - 1, y - 1, x + swatchSide + 1, y + swatchSide + 1, textColour);
        canvas.Fill(x, y, x + swatchSide, y + swatchSide, legend[row].second);
        // The text's height is taken as 7 font units, 14 pixels, so it starts (24 - 14) / 2 = 5
        // pixels below the swatch's top.
        canvas.Text(x + swatchSide + textGap, y + (swatchSide - 7 * textScale) / 2, legend[row].first, textColour);
    }
    return picture;
}
