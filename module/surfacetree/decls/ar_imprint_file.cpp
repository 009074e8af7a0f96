#include "surfacetree/decls/ar_imprint_file.h"

#include <algorithm>
#include <vector>

#include "api/ve_file.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "surfacetree/decls/ar_imprint.h"
#include "tool/host_services.h"

namespace arSurfaceTree {

namespace {

// The name an editor gives a stamp file that was never saved.
const char* const unsavedName = "unnamed.imprint";

// The whole file with a terminating zero; false when it cannot be opened.
bool ReadWholeFile(const char* fileName, std::vector<char>& text) {
    veFile* file = hostFileSystem->OpenFileRead(fileName);
    if (file == nullptr) return false;
    text.assign(size_t(std::max(file->Length(), 0)) + 1, '\0');
    int length = file->Read(text.data(), int(text.size()) - 1);
    text.resize(size_t(std::max(length, 0)) + 1);
    hostFileSystem->CloseFile(file);
    return true;
}

}  // namespace

arImprintFile::arImprintFile(const char* fileName) { (void)Load(fileName); }

arImprintFile::~arImprintFile() { Clear(); }

void arImprintFile::Clear() {
    stamps.DeleteContents();
    name.Clear();
}

bool arImprintFile::Load(const char* fileName) {
    Clear();
    if (veStr::Icmp(fileName, unsavedName) == 0) return false;
    std::vector<char> text;
    if (!ReadWholeFile(fileName, text)) {
        hostConsole->Warning("arImprintFile::Load: could not open '%s' for reading", fileName);
        return false;
    }
    veLexer lexer(lexerFlags);
    if (!lexer.LoadMemory(text.data(), int(text.size()) - 1, "arImprintFile::Load")) return false;
    return Read(lexer, fileName);
}

bool arImprintFile::Read(veLexer& lexer, const char* fileName) {
    Clear();
    if (!ReadHeader(lexer, fileName) || !ReadEntries(lexer)) {
        Clear();
        return false;
    }
    name = fileName;
    return true;
}

bool arImprintFile::ReadEntries(veLexer& lexer) {
    veToken token;
    while (lexer.ReadToken(token)) {
        if (token == "}") return true;
        if (!ReadEntry(lexer, token)) return false;
    }
    if (!lexer.HadError()) lexer.Error("Unexpected end of file");
    return false;
}

bool arImprintFile::ReadHeader(veLexer& lexer, const char* fileName) {
    if (!lexer.ExpectTokenString("imprintFile") || !lexer.ExpectTokenString("version")) return false;
    int version = lexer.ParseInt();
    if (lexer.HadError()) return false;
    if (version != fileVersion) {
        hostConsole->Warning("arImprintFile::Load: '%s' is the wrong version ( expected %d but found %d )", fileName,
                             fileVersion, version);
        return false;
    }
    return lexer.ExpectTokenString("{");
}

bool arImprintFile::ReadEntry(veLexer& lexer, const veToken& className) {
    arUtility::arClass* made = arUtility::arClass::CreateInstance(className);
    if (made == nullptr) {
        hostConsole->Warning("Could not create class of type '%s'", className.c_str());
        return false;
    }
    // Any registered class can be named here; only stamps may be kept.
    if (!made->IsType(arImprint::typeInfo)) {
        delete made;
        lexer.Error("arImprintFile::Load : '%s' is not a stamp class", className.c_str());
        return false;
    }
    auto* stamp = static_cast<arImprint*>(made);
    if (!stamp->Load(lexer)) {
        delete stamp;
        return false;
    }
    stamps.Append(stamp);
    return true;
}

void arImprintFile::Save(veFile& file) const {
    arTextUtilities::Write(&file, veStr::Formatted("imprintFile\nversion %d\n{\n", fileVersion), true);
    arTextUtilities::Indent(&file);
    for (const arImprint* stamp : stamps) stamp->Save(file);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
}

}  // namespace arSurfaceTree
