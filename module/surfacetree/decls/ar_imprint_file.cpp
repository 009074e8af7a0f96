/*
 * Loads a list of stamps from a text file, owns them and writes them back. Load fetches the bytes
 * and hands a lexer to Read, which checks the header and then lets ReadEntry create and load one
 * object per class name. Loading is all or nothing: the name is set last, and a failure on the way
 * deletes the stamps already read. IsLoaded depends on that name alone.
 */
#include "surfacetree/decls/ar_imprint_file.h"

#include <algorithm>
#include <vector>

#include "api/ve_file.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_imprint.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

namespace {

// The name an editor gives a stamp file that was never saved.
const char* const unsavedName = "unnamed.imprint";

// The whole file with a terminating zero; false when it cannot be opened.
bool ReadWholeFile(const char* fileName, std::vector<char>& text) {
    veFile* file = hostFileSystem->OpenFileRead(fileName);
    if (file == nullptr) return false;
    // The extra zeroed byte is the terminator, and max turns a negative length into an empty text.
    text.assign(size_t(std::max(file->Length(), 0)) + 1, '\0');
    int length = file->Read(text.data(), int(text.size()) - 1);
    // Cuts the buffer to what was really read: with a length of 100 and a read of 60, 61 bytes
    // remain, the last still zero from the assign.
    text.resize(size_t(std::max(length, 0)) + 1);
    hostFileSystem->CloseFile(file);
    return true;
}

}  // namespace

// Nothing ties this text to the code, so a change to the keywords in arImprint::Load or to
// fileVersion has to be repeated here.
const char* const imprintFileFormat = R"(An Imprint file (`*.imprint`, named by a stamp node's `stampFile`) lists the
stamps one stamp node puts onto the Broadmap, drawn in file order:

```
imprintFile
version 1
{
    arImprint {
        origin ( 0.25 0.5 )
        color ( 1 1 1 1 )
        angle 30
        scale 1
        material "rocks/boulder"
        flags 0
    }
    arImprint { ... }
}
```

| keyword | value | meaning |
|---|---|---|
| `origin` | `( s t )` | the stamp's centre in Broadmap texture space, 0 to 1 over the map |
| `color` | `( r g b a )` | the tint |
| `angle` | degrees | the turn; default 0 |
| `scale` | number | above 0 it enlarges the stamp's footprint; default 0 |
| `material` | `"name"` | the `stampMaterial` declaration it paints |
| `flags` | integer | bits: 1 adds nothing to the diffuse pass, 2 nothing to the local pass, 4 draws the layer below through the cover instead of the material's images |

Keywords are compared without regard to case; others are ignored. A grammar
error is a warning naming the file and line.)";

// The cast drops the nodiscard result on purpose, as a constructor cannot return it.
arImprintFile::arImprintFile(const char* fileName) { (void)Load(fileName); }

arImprintFile::~arImprintFile() { Clear(); }

void arImprintFile::Clear() {
    stamps.DeleteContents();
    name.Clear();
}

bool arImprintFile::Load(const char* fileName) {
    // Clearing first means that each early return below leaves an empty object.
    Clear();
    if (veStr::Icmp(fileName, unsavedName) == 0) return false;
    std::vector<char> text;
    if (!ReadWholeFile(fileName, text)) {
        hostConsole->Warning("arImprintFile::Load: could not open '%s' for reading", fileName);
        return false;
    }
    veLexer lexer(lexerFlags);
    // The length leaves out the terminating zero. The buffer is declared before the lexer and so
    // outlives it.
    if (!lexer.LoadMemory(text.data(), int(text.size()) - 1, "arImprintFile::Load")) return false;
    return Read(lexer, fileName);
}

bool arImprintFile::Read(veLexer& lexer, const char* fileName) {
    // Repeated here because Read can also be called directly on an object that already holds
    // stamps.
    Clear();
    // The lexer bears the reader's name; what a stamp names is warned about at the file's line.
    arUtility::arReadingPlace place(lexer, fileName);
    if (!ReadHeader(lexer, fileName) || !ReadEntries(lexer)) {
        Clear();
        return false;
    }
    name = fileName;
    return true;
}

// Any token other than the closing brace is taken as a class name. Text after that brace is not
// looked at.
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
    // Checked before the comparison so that an unreadable number is not also reported as a wrong
    // version.
    if (lexer.HadError()) return false;
    // The match is exact, so raising fileVersion makes files with the old number unreadable unless
    // this test changes too.
    if (version != fileVersion) {
        hostConsole->Warning("arImprintFile::Load: '%s' is the wrong version ( expected %d but found %d )", fileName,
                             fileVersion, version);
        return false;
    }
    return lexer.ExpectTokenString("{");
}

// The new object belongs to this method until Append hands it to the list, so each failure after
// its creation must delete it.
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
    // The IsType test above is what makes this cast valid; Load is virtual, so a derived stamp
    // reads its own block.
    auto* stamp = static_cast<arImprint*>(made);
    if (!stamp->Load(lexer)) {
        delete stamp;
        return false;
    }
    stamps.Append(stamp);
    return true;
}

// Each stamp writes its class name and block, the pair ReadEntry expects. Indent and Unindent sit
// inside the braces so that only the stamps are shifted.
void arImprintFile::Save(veFile& file) const {
    arTextUtilities::Write(&file, veStr::Formatted("imprintFile\nversion %d\n{\n", fileVersion), true);
    arTextUtilities::Indent(&file);
    for (const arImprint* stamp : stamps) stamp->Save(file);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
}

}  // namespace arSurfaceTree
