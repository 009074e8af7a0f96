#pragma once
// arTypeInfo: the static type record of one reflective class. Records register
// themselves in the process-wide type registry while statics are constructed;
// the class tree that their super-class names describe is numbered on first
// use, so that IsType is a pair of comparisons.
#include <cstdint>

namespace arProperties {
class arPropertyRowsDescription;
}

namespace arUtility {

class arTypeInfo {
public:
    // Registers the record; throws veException "Type '%s' is already defined"
    // when a record of that name exists. Both texts must outlive the record,
    // and so must the class's property table, when it has one.
    arTypeInfo(const char* name, const char* superName,
               const arProperties::arPropertyRowsDescription* propertyRows = nullptr);
    arTypeInfo(const arTypeInfo&) = delete;
    arTypeInfo& operator=(const arTypeInfo&) = delete;

    const char* GetName() const { return name; }
    const char* GetSuperName() const { return superName; }
    const arTypeInfo* GetSuper() const;
    // The property table of the class's text block: its own, or the nearest
    // one it inherits (the same as its super-class's then); null for none.
    const arProperties::arPropertyRowsDescription* GetPropertyRows() const { return propertyRows; }
    // What a reference of the file formats says about the class's lines that
    // its table does not hold (its block's shape, lines it reads itself); null
    // when nothing was said.
    const char* GetFileLines() const { return fileLines; }
    // Sets that text, which must outlive the record; true, so that a static
    // initialiser can call it (AR_DESCRIBE_FILE_LINES).
    bool SetFileLines(const char* text);

    // True when this record is t or lies below t in the class tree.
    bool IsType(const arTypeInfo& t) const;
    // Depth-first number of the record and the last number of its subtree.
    uint64_t GetTypeNum() const;
    uint64_t GetLastChild() const;

    // The record named name (case-sensitive), in registration order. When there
    // is none: null if silent, else throws veException "Unknown type %s".
    static arTypeInfo* FindType(const char* name, bool silent);
    static int NumTypes();
    // The index-th record in registration order.
    static arTypeInfo& GetType(int index);

private:
    // Links every record under its super-class record and numbers the tree.
    static void NumberTypes();
    uint64_t NumberSubtree(uint64_t next);

    const char* name;
    const char* superName;
    const arProperties::arPropertyRowsDescription* propertyRows;
    const char* fileLines = nullptr;
    uint64_t typeNum = 0;
    uint64_t lastChild = 0;
    arTypeInfo* parent = nullptr;
    arTypeInfo* firstChild = nullptr;
    arTypeInfo* nextSibling = nullptr;
};

}  // namespace arUtility
