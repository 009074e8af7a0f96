#pragma once
// arPropertyRowsDescription: a class's property table as a reference of its
// file keywords reads it, without knowing the class: per row its keyword, the
// form of its value, the line a tree file writes for its default, and what it
// means. arPropertyRows implements it; the class registry finds a class's own
// table by the class name (arTypeInfo::GetPropertyRows).
#include "lib/ve_str.h"

namespace arProperties {

struct arRowDescription {
    const char* name = nullptr;
    // Null for a row its class reads and writes itself.
    const char* keyword = nullptr;
    // How the value stands after the keyword: "number", "integer", "flag",
    // "0 or 1", "\"text\"", "( x y )" and so on.
    veStr form;
    // The line written for the default, without its line feed; empty when
    // nothing is written for it (an unset flag) or it is made anew.
    veStr defaultLine;
    // Whether the default is made anew for every object (a new seed, say).
    bool defaultIsMade = false;
    // The editor's description, or the row's own note for a plain field; may be null.
    const char* description = nullptr;
    // Where editors show the property ("Properties/Color Properties/Alpha"); may be null.
    const char* uiPath = nullptr;
};

class arPropertyRowsDescription {
public:
    virtual int NumRows() const = 0;
    // The rows in the order a tree file writes them.
    virtual arRowDescription DescribeRow(int index) const = 0;

protected:
    ~arPropertyRowsDescription() = default;
};

}  // namespace arProperties
