#pragma once
// twGeneratedImage: an 8-bit image made by the generator, rows top first,
// channels red-green-blue or one grey channel, and its Targa file.
#include <string>
#include <vector>

struct twColour {
    float red, green, blue;
};

class twGeneratedImage {
public:
    twGeneratedImage(int width, int height, int channels);

    int Width() const { return width; }
    int Height() const { return height; }
    int Channels() const { return channels; }
    const std::vector<unsigned char>& Pixels() const { return pixels; }

    // Stores values in [0, 1] (clamped, rounded to the nearest byte).
    void SetGrey(int x, int y, float value);
    void SetColour(int x, int y, const twColour& colour);

    // Writes an uncompressed Targa (top row first, blue-green-red or grey) under
    // folder, creating missing folders; false with the reason in `error`.
    bool WriteTarga(const std::string& folder, const std::string& name, std::string& error) const;

private:
    unsigned char* Texel(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)]; }

    int width, height, channels;
    std::vector<unsigned char> pixels;
};

// Writes a whole file under folder, creating missing folders; false with the reason in `error`.
bool WriteGeneratedFile(const std::string& folder, const std::string& name, const std::string& bytes,
                        std::string& error);
