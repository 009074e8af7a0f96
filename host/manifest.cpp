#include "host/manifest.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tw_version.h"

const char* const manifestFormat = R"(`twhost --manifest FILE` writes, after every compile command and also after
a failed one, a JSON record in the shape of `docs/manifest.schema.json`: the
tool's version, the GL renderer and driver version, the command line and
options, the map and its block range, per block its files with size and
SHA-256 and its seconds, the whole-terrain files, the warnings folded with
their counts, and every input the compile read (tree, model, declarations,
images) with its SHA-256. Output names are relative to the save folder, input
names to the search path. The file is written under a temporary name and
renamed when complete.)";

namespace {

std::string JsonStrings(const std::vector<std::string>& words) {
    std::string text = "[";
    for (size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "") + JsonString(words[i]);
    return text + "]";
}

// {"name": ..., "size": ..., "sha256": ...} of a file under the save folder; ""
// when it is gone (written, then removed).
std::string OutputFileJson(const std::string& savePath, const std::string& name) {
    std::string sha256;
    uint64_t size = 0;
    if (!FileSha256(savePath + "/" + name, sha256, size)) return "";
    return "{\"name\": " + JsonString(name) + ", \"size\": " + std::to_string(size) +
           ", \"sha256\": " + JsonString(sha256) + "}";
}

std::string BlockFileName(const std::string& map, const char* kind, int x, int y) {
    return map + kind + std::to_string(x) + "_" + std::to_string(y) + ".tga";
}

std::string BlocksJson(const twManifestContent& content, std::vector<bool>& claimed) {
    std::string text = "[";
    for (size_t b = 0; b < content.record.blocks.size(); ++b) {
        const twBlockRecord& block = content.record.blocks[b];
        std::string files;
        for (const char* kind : {"_d_", "_local_"}) {
            std::string name = BlockFileName(content.record.map, kind, block.x, block.y);
            for (size_t i = 0; i < content.written.size(); ++i) {
                if (claimed[i] || content.written[i] != name) continue;
                claimed[i] = true;
                std::string file = OutputFileJson(content.savePath, name);
                if (!file.empty()) files += (files.empty() ? "" : ", ") + file;
            }
        }
        char seconds[32];
        snprintf(seconds, sizeof seconds, "%.3f", block.seconds);
        text += std::string(b ? ",\n    " : "\n    ") + "{\"x\": " + std::to_string(block.x) +
                ", \"y\": " + std::to_string(block.y) + ", \"status\": \"" + (block.written ? "written" : "failed") +
                "\", \"seconds\": " + seconds + ", \"files\": [" + files + "]}";
    }
    return text + (content.record.blocks.empty() ? "]" : "\n  ]");
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (u < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", u);
            result += escaped;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

std::string ManifestJson(const twManifestContent& content) {
    const twCompileRecord& record = content.record;
    std::vector<bool> claimed(content.written.size(), false);
    std::string blocks = BlocksJson(content, claimed);
    std::string files = "[";
    for (size_t i = 0; i < content.written.size(); ++i) {
        std::string file = claimed[i] ? "" : OutputFileJson(content.savePath, content.written[i]);
        if (!file.empty()) files += std::string(files.size() > 1 ? ", " : "") + file;
    }
    files += "]";
    std::string warnings = "[";
    for (const auto& [text, count] : content.warnings)
        warnings += std::string(warnings.size() > 1 ? ", " : "") + "{\"text\": " + JsonString(text) +
                    ", \"count\": " + std::to_string(count) + "}";
    warnings += "]";
    std::string inputs = "[";
    for (const twFileSystem::ReadRecord& input : content.inputs) {
        std::string sha256;
        uint64_t size = 0;
        if (!FileSha256(input.path, sha256, size)) continue;
        inputs += std::string(inputs.size() > 1 ? ",\n    " : "\n    ") + "{\"name\": " + JsonString(input.name) +
                  ", \"sha256\": " + JsonString(sha256) + "}";
    }
    inputs += inputs.size() > 1 ? "\n  ]" : "]";

    std::string text = "{\n";
    text += "  \"format\": \"tilewright-manifest\",\n  \"formatVersion\": 1,\n";
    text += "  \"tool\": {\"version\": " + JsonString(TW_VERSION) + ", \"revision\": " + JsonString(TW_REVISION) + "},\n";
    text += "  \"gl\": {\"renderer\": " + JsonString(content.glRenderer) + ", \"version\": " +
            JsonString(content.glVersion) + "},\n";
    text += "  \"commandLine\": " + JsonStrings(content.commandLine) + ",\n";
    text += "  \"map\": " + JsonString(record.map) + ",\n";
    text += "  \"resolution\": " + std::to_string(record.resolution) + ",\n";
    text += "  \"blockRange\": {\"x\": [" + std::to_string(record.rx[0]) + ", " + std::to_string(record.rx[1]) +
            "], \"y\": [" + std::to_string(record.ry[0]) + ", " + std::to_string(record.ry[1]) + "]},\n";
    text += std::string("  \"status\": \"") + (record.finished && record.succeeded ? "succeeded" : "failed") + "\",\n";
    if (!(record.finished && record.succeeded))
        text += "  \"failure\": " + JsonString(record.finished ? record.failure : "no result reported") + ",\n";
    text += "  \"blocks\": " + blocks + ",\n";
    text += "  \"files\": " + files + ",\n";
    text += "  \"warnings\": " + warnings + ",\n";
    text += "  \"inputs\": " + inputs + "\n}\n";
    return text;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create '" + temporary + "': " + strerror(errno);
        return false;
    }
    bool good = fwrite(text.data(), 1, text.size(), file) == text.size();
    int writeErrno = errno;
    if (fclose(file) != 0 && good) {
        good = false;
        writeErrno = errno;
    }
    if (!good || rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "': " + strerror(good ? errno : writeErrno);
        remove(temporary.c_str());
        return false;
    }
    return true;
}

bool FileSha256(const std::string& path, std::string& sha256, uint64_t& size) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
    if (!file) return false;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return false;
    std::vector<unsigned char> buffer(1 << 20);
    size = 0;
    for (size_t got; (got = fread(buffer.data(), 1, buffer.size(), file.get())) > 0; size += got)
        EVP_DigestUpdate(context.get(), buffer.data(), got);
    if (ferror(file.get())) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    sha256.clear();
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        snprintf(hex, sizeof hex, "%02x", digest[i]);
        sha256 += hex;
    }
    return true;
}
