#pragma once
// Uncompressed Targa encoding for HostImageService::WriteTGA.
#include <string>
#include <vector>

// The whole file: 18-byte header then the pixels, top row first (descriptor bit
// 0x20). 1 byte per pixel writes a grey image (type 3), 3 and 4 a true-colour
// image (type 2; 4 with 8 alpha bits). swap: the pixels are red-green-blue and
// are stored blue-green-red as Targa wants; flip: the rows are bottom-up, as GL
// reads them back. Empty, with the reason in `error`, for an impossible request.
std::vector<unsigned char> EncodeTarga(const unsigned char* pixels, int width, int height, int bytesPerPixel, bool swap,
                                       bool flip, std::string& error);
