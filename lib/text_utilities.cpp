#include "text_utilities.h"

#include "api/ve_file.h"
#include "ve_lib.h"
#include "ve_list.h"
#include "ve_str.h"

namespace {

// Shared by every writer; only the command thread saves.
veList<veFile*> files(16);
veList<int> depths(16);

// Enters a file with depth 0; returns its slot.
int Enter(veFile* file) {
    depths.Append(0);
    return files.Append(file);
}

}  // namespace

void arTextUtilities::Indent(veFile* file) {
    int slot = files.FindIndex(file);
    ++depths[slot >= 0 ? slot : Enter(file)];
}

void arTextUtilities::Unindent(veFile* file) {
    int slot = files.FindIndex(file);
    if (slot < 0) {  // a first Unindent only enters the file
        Enter(file);
        return;
    }
    if (depths[slot] == 0) {
        veLib::console->Warning("arTextUtilities::Unindent: mismatched unindent!");
        return;
    }
    --depths[slot];
}

int arTextUtilities::Write(veFile* file, const char* text, bool indent) {
    veStr line;
    if (indent) {
        for (int i = Depth(file); i > 0; --i) line += '\t';
    }
    line += text;
    // Through "%s": the text is already formatted and may hold a '%' of its own.
    return file->Printf("%s", line.c_str());
}

int arTextUtilities::Depth(veFile* file) {
    int slot = files.FindIndex(file);
    return slot >= 0 ? depths[slot] : 0;
}
