#pragma once
// arImprintFile: an Imprint file (".imprint"), the stamps one stamp node puts
// onto the Broadmap, in file order:
//
//     imprintFile
//     version 1
//     {
//         arImprint {
//             origin      ( 0.25 0.5 )
//             ...                          the stamp block, see ar_imprint.h
//         }
//         arImprint { ... }
//     }
//
// Each entry is a class name followed by that class's block; the class must be
// a stamp class (arImprint or one derived from it). The text is read with the
// declaration lexer's flags plus LexNoFatalErrors, so a grammar error is a
// warning naming "arImprintFile::Load" and its line.
#include "lib/ve_list.h"
#include "lib/ve_str.h"

class veFile;
class veLexer;
class veToken;

namespace arSurfaceTree {

class arImprint;

// The file's form, for the reference of the file formats (Markdown).
extern const char* const imprintFileFormat;

class arImprintFile {
public:
    static constexpr int fileVersion = 1;
    // LexNoFatalErrors, LexNoStringConcat, LexNoStringEscapeChars, LexAllowPathNames,
    // LexAllowMultiCharLiterals, LexAllowBackslashStringConcat, LexAllowPercentIdentifiers.
    static constexpr int lexerFlags = 0x13134;

    arImprintFile() = default;
    // Loads the named file; whether that worked shows in IsLoaded.
    explicit arImprintFile(const char* fileName);
    arImprintFile(const arImprintFile&) = delete;
    arImprintFile& operator=(const arImprintFile&) = delete;
    // Deletes the stamps.
    ~arImprintFile();

    // Reads the file through the host's file system. False, leaving the object
    // as if newly constructed, when:
    //   - the name is "unnamed.imprint" (any letter case), which is never read;
    //   - it cannot be opened: warning "arImprintFile::Load: could not open '%s' for reading";
    //   - its version is not 1: warning "arImprintFile::Load: '%s' is the wrong
    //     version ( expected 1 but found %d )";
    //   - an entry's class cannot be made ("Could not create class of type '%s'"),
    //     is not a stamp class, or its block does not load;
    //   - the text is otherwise malformed (the lexer says where).
    [[nodiscard]] bool Load(const char* fileName);
    // The same for text already in a lexer (lexerFlags) under fileName; the
    // name is only used in messages and kept on success.
    [[nodiscard]] bool Read(veLexer& lexer, const char* fileName);
    // Writes the whole file as Read takes it.
    void Save(veFile& file) const;

    // The name loaded; empty while nothing is.
    const veStr& GetName() const { return name; }
    bool IsLoaded() const { return !name.IsEmpty(); }
    const veList<arImprint*>& GetStamps() const { return stamps; }

private:
    bool ReadHeader(veLexer& lexer, const char* fileName);
    // The entries up to the closing "}".
    bool ReadEntries(veLexer& lexer);
    bool ReadEntry(veLexer& lexer, const veToken& className);
    void Clear();

    veStr name;
    veList<arImprint*> stamps{16};
};

}  // namespace arSurfaceTree
