/*
 * Reading places form a stack linked through the objects themselves: each constructor saves the
 * current top in outer and takes its place, and the destructor puts it back. Places must therefore
 * end in reverse order of their making. A warning is formatted once, then sent by what the top
 * place holds.
 */
#include "utility/ar_reading_place.h"

#include <cstdarg>

#include "lib/ve_lexer.h"
#include "lib/ve_lib.h"
#include "lib/ve_str.h"

namespace arUtility {

namespace {
arReadingPlace* innermost = nullptr;
}  // namespace

arReadingPlace::arReadingPlace(veLexer& lexer) : lexer(&lexer), outer(innermost) {
    // Only the directly enclosing place is asked, so another lexer's place in between ends the
    // inheritance.
    if (outer != nullptr && outer->lexer == &lexer) fileName = outer->fileName;
    innermost = this;
}

arReadingPlace::arReadingPlace(veLexer& lexer, const char* fileName)
    : lexer(&lexer), fileName(fileName), outer(innermost) {
    innermost = this;
}

arReadingPlace::arReadingPlace(const char* fileName, int line) : fileName(fileName), line(line), outer(innermost) {
    innermost = this;
}

arReadingPlace::~arReadingPlace() { innermost = outer; }

void WarnAtReadingPlace(const char* fmt, ...) {
    va_list arguments;
    va_start(arguments, fmt);
    veStr message;
    message.VFormat(fmt, arguments);
    va_end(arguments);
    // The finished text goes through "%s", so a percent sign in it is not formatted again.
    if (innermost == nullptr)
        veLib::console->Warning("%s", message.c_str());
    else if (innermost->lexer != nullptr && innermost->fileName.IsEmpty())
        innermost->lexer->Warning("%s", message.c_str());
    else
        veLib::console->Warning("file %s, line %d: %s", innermost->fileName.c_str(),
                                innermost->lexer != nullptr ? innermost->lexer->GetLineNum() : innermost->line,
                                message.c_str());
}

}  // namespace arUtility
