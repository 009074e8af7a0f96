#pragma once
// arTextUtilities: indentation for text writers, held per output file so that
// nested block writers need not pass a depth around. A file enters the table the
// first time it is indented or unindented and stays there; any other file has depth 0.
class veFile;

class arTextUtilities {
public:
    // One level deeper for every line written with indent afterwards.
    static void Indent(veFile* file);
    // One level shallower. A file already entered at depth 0 stays there, with the
    // host warning "arTextUtilities::Unindent: mismatched unindent!".
    static void Unindent(veFile* file);
    // Writes text as it is, after the file's depth in tabs when indent is set.
    // Returns the number of bytes written.
    static int Write(veFile* file, const char* text, bool indent);
    // The file's current depth.
    static int Depth(veFile* file);
};
