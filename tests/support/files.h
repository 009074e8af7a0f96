#pragma once
// Files for tests: a temporary folder that removes itself, whole files read
// back, and the files a folder holds.
#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes. Throws when no folder can be made.
class twTempFolder {
public:
    explicit twTempFolder(const std::string& prefix = "twtest");
    ~twTempFolder();
    twTempFolder(const twTempFolder&) = delete;
    twTempFolder& operator=(const twTempFolder&) = delete;

    const std::string& Path() const { return path; }
    // Writes bytes to a file below the folder, making the folders on its way.
    void WriteFile(const std::string& relativeName, const std::string& bytes) const;

private:
    std::string path;
};

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// The files under folder (not the folders), relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& folder);
