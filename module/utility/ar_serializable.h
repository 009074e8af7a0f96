#pragma once
// arSerializable: a reflective object that writes itself as a text block and
// reads itself back through the lexer.
#include "utility/ar_class.h"

class veFile;
class veLexer;

namespace arUtility {

class arSerializable : public arClass {
public:
    AR_CLASS_TYPE(arSerializable)

    // Writes the object's text block at the file's current indentation; false
    // when the object could not be written.
    [[nodiscard]] virtual bool Save(veFile& file) const = 0;
    // Reads the object's text block; false when it is malformed (the lexer or
    // the console has said why) and the caller abandons the object.
    [[nodiscard]] virtual bool Load(veLexer& lexer) = 0;
};

}  // namespace arUtility
