/*
 * Builds the text and image inputs of the compiler tests, runs the compile and inspects the blocks
 * it wrote. Layer text from ImageLayerNode, with ImageSlot lines inside it, goes into a tree that
 * names a terrain model. Compile then runs either as a separate twhost process or inside the
 * test's own process, and the texel readers look at the resulting bytes.
 */
#include "module/compiler/compile_support.h"

#include <algorithm>

#include "support/targa.h"
#include "tool/ar_tilewright.h"

const std::vector<uint8_t> blockHeader = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x10, 24, 0x20};

std::array<uint8_t, 3> BlockTexel(const std::vector<uint8_t>& file, int s, int t) {
    veTargaView block = ReadTarga(file);
    if (s >= block.Width() || t >= block.Height()) return {0, 0, 0};
    const uint8_t* texel = block.Texel(s, t);
    return {texel[0], texel[1], texel[2]};
}

size_t TexelsOtherThan(const std::vector<uint8_t>& file, std::array<uint8_t, 3> bgr) {
    // Zero is also the answer for a full match, so a caller expecting 0 learns nothing about the
    // size from it.
    if (file.size() != blockFileSize) return 0;
    veTargaView block = ReadTarga(file);
    size_t differing = 0;
    const uint8_t* pixels = block.Pixels();
    for (size_t offset = 0; offset < block.PixelBytes(); offset += 3)
        differing += pixels[offset] != bgr[0] || pixels[offset + 1] != bgr[1] || pixels[offset + 2] != bgr[2];
    return differing;
}

std::string TargaFile(int width, int height, const std::function<std::array<uint8_t, 3>(int x, int y)>& texel) {
    return twTarga::TrueColour(width, height,
                               [&](int x, int y) {
                                   std::array<uint8_t, 3> bgr = texel(x, y);
                                   // The callback gives blue first but twRGB takes red first: {10,
                                   // 20, 30} becomes twRGB{30, 20, 10}.
                                   return twRGB{bgr[2], bgr[1], bgr[0]};
                               })
        .Bytes();
}

std::string SolidTarga(std::array<uint8_t, 3> bgr) {
    return TargaFile(4, 4, [bgr](int, int) { return bgr; });
}

std::string ImageLayerNode(const std::string& name, const std::string& keywords, bool visible) {
    // The keywords are pasted in as they are, so each line must bring its own newline.
    // PassesLeftOutChangeNoByte edits this text by searching for "mesh" in quotes and the last
    // closing brace, so the layout matters.
    return "\tarNode \"" + name + "\" {\n\t\tvisible " + (visible ? "1" : "0") +
           "\n\t\trenderer arImageRenderer {\n\t\t\t{\n" + keywords +
           "\t\t\t}\n\t\t\t{ uvType \"mesh\" }\n\t\t}\n\t}\n";
}

std::string ImageSlot(const std::string& slot, const std::string& fileName) {
    return "\t\t\t\t" + slot + " image arTextureTGA_Properties { name \"" + fileName + "\" }\n";
}

std::string FlatTerrainObj(float width, float depth) {
    std::string w = std::to_string(width), d = std::to_string(depth);
    // Model formats grow v upward; the loader turns it into t = 1 - v.
    return "v 0 0 0\nv " + w + " 0 0\nv " + w + " " + d + " 0\nv 0 " + d +
           " 0\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";
}

std::string FlatTree(const std::string& nodes) {
    return "version 5\n{\n\tmodel \"models/terrain/flat.obj\"\n}\narRootNode \"Root\" {\n\tvisible 1\n" + nodes + "}\n";
}

twCommandResult twCompileTest::Compile(const std::vector<std::string>& gameFolders, const std::string& words,
                                       const std::string& hostOptions) const {
    std::string command = BinaryPath("twhost") + " --save " + SavePath();
    for (const std::string& folder : gameFolders) command += " --game " + folder;
    // Host options must precede the word tilewright; what follows it belongs to the command.
    return RunCommand(command + " " + hostOptions + " tilewright -quitOnSuccess " + words);
}

bool twInProcessCompileTest::Compile(const std::string& words) {
    std::vector<std::string> split{"tilewright", "-quitOnSuccess"};
    for (size_t start = 0, end; start < words.size(); start = end + 1) {
        // Without a further space, find gives npos and min cuts it to the size. For "-dtm
        // maps/flat" the words end at 4 and 14, then start is 15 and the loop stops.
        end = std::min(words.find(' ', start), words.size());
        split.push_back(words.substr(start, end - start));
    }
    // These pointers refer into split, so it must be complete first: growing it could move the
    // strings.
    std::vector<const char*> argv;
    for (const std::string& word : split) argv.push_back(word.c_str());
    testing::internal::CaptureStderr();
    output = CaptureStdout([&] { tilewright->Tilewright(veCmdArgs(int(argv.size()), argv.data())); });
    output += testing::internal::GetCapturedStderr();
    return testHost.Host().commands.TakeBuffer().find("quit") != std::string::npos;
}
