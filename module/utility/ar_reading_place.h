#pragma once
// The text being read, for warnings that must name their place. A lookup made
// while a file is read (a class created by name, a declaration named by a
// tree) happens deep below the reader, in code that holds no lexer: the reader
// marks its lexer as the reading place, and such a warning names the file and
// line the lexer stands at. A pass after reading (a check of what a tree
// names) marks the place a thing was read from instead.
#include "lib/ve_str.h"

class veLexer;

namespace arUtility {

// While one lives, its lexer is the reading place. Places nest (a tree names a
// blend whose text names a program); the innermost is used.
class arReadingPlace {
public:
    explicit arReadingPlace(veLexer& lexer);
    // The lexer's line in the named file: for text whose lexer bears another
    // source name. A place of the same lexer made inside it keeps the name.
    arReadingPlace(veLexer& lexer, const char* fileName);
    // A fixed place: a file and a line.
    arReadingPlace(const char* fileName, int line);
    ~arReadingPlace();
    arReadingPlace(const arReadingPlace&) = delete;
    arReadingPlace& operator=(const arReadingPlace&) = delete;

private:
    veLexer* lexer = nullptr;
    veStr fileName;
    int line = 0;
    arReadingPlace* outer;

    friend void WarnAtReadingPlace(const char* fmt, ...);
};

// Warns through the reading place's lexer, or as a lexer would for a fixed
// place ("file F, line N: message"); through the console without a place
// outside every place.
void WarnAtReadingPlace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace arUtility
