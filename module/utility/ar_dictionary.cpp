/*
 * Writes a dictionary as a named block of quoted pairs and reads such a block back. Load expects
 * the class name to be consumed already, and hands the pairs to ReadPairs while it manages the
 * lexer's flags around that call.
 */
#include "utility/ar_dictionary.h"

#include "api/ve_file.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"

namespace arUtility {

AR_REGISTER_CLASS(arDictionary, arSerializable)

bool arDictionary::Save(veFile& file) const {
    if (dict.GetNumKeyVals() == 0) return file.Good();
    arTextUtilities::Write(&file, GetType().GetName(), true);
    arTextUtilities::Write(&file, " {\n", false);
    arTextUtilities::Indent(&file);
    for (int i = 0; i < dict.GetNumKeyVals(); ++i) {
        const veDict::Pair& pair = dict.GetKeyVal(i);
        arTextUtilities::Write(&file, veStr::Formatted("\"%s\"\t\"%s\"\n", pair.key.c_str(), pair.value.c_str()), true);
    }
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    return file.Good();
}

bool arDictionary::Load(veLexer& lexer) {
    dict.Clear();
    if (!lexer.ExpectTokenString("{")) return false;
    // A key and its value are two strings, never one joined string.
    int flags = lexer.GetFlags();
    lexer.SetFlags(flags | LexNoStringConcat);
    bool read = ReadPairs(lexer);
    // Restored before the result is examined, so a failed read also leaves the caller's flags as
    // they were.
    lexer.SetFlags(flags);
    return read && !lexer.HadError();
}

bool arDictionary::ReadPairs(veLexer& lexer) {
    veToken key, value;
    while (lexer.ReadToken(key)) {
        // The type test lets a quoted "}" still serve as a key; only the bare punctuation ends the
        // block.
        if (key.type == TT_PUNCTUATION && key == "}") return true;
        // A key with no value after it ends in the same error as a missing brace.
        if (!lexer.ReadToken(value)) break;
        dict.Set(key, value);
    }
    lexer.Error("arDictionary::Load : EOF without closing brace");
    return false;
}

}  // namespace arUtility
