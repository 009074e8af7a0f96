#include "utility/ar_type_info.h"

#include "lib/ve_exception.h"
#include "lib/ve_list.h"
#include "lib/ve_str.h"

namespace arUtility {

namespace {

struct TypeRegistry {
    veList<arTypeInfo*> types{16};
    // Set by every registration; the tree is numbered again before the next query.
    bool numbered = false;
};

TypeRegistry& Registry() {
    static TypeRegistry registry;
    return registry;
}

}  // namespace

arTypeInfo::arTypeInfo(const char* name, const char* superName,
                       const arProperties::arPropertyRowsDescription* propertyRows)
    : name(name), superName(superName), propertyRows(propertyRows) {
    if (FindType(name, true) != nullptr) throw veException::Formatted("Type '%s' is already defined", name);
    Registry().types.Append(this);
    Registry().numbered = false;
}

arTypeInfo* arTypeInfo::FindType(const char* name, bool silent) {
    for (arTypeInfo* type : Registry().types)
        if (veStr::Cmp(type->name, name) == 0) return type;
    if (!silent) throw veException::Formatted("Unknown type %s", name);
    return nullptr;
}

int arTypeInfo::NumTypes() { return Registry().types.Num(); }

arTypeInfo& arTypeInfo::GetType(int index) { return *Registry().types[index]; }

bool arTypeInfo::SetFileLines(const char* text) {
    fileLines = text;
    return true;
}

const arTypeInfo* arTypeInfo::GetSuper() const {
    NumberTypes();
    return parent;
}

bool arTypeInfo::IsType(const arTypeInfo& t) const {
    NumberTypes();
    return typeNum >= t.typeNum && lastChild <= t.lastChild;
}

uint64_t arTypeInfo::GetTypeNum() const {
    NumberTypes();
    return typeNum;
}

uint64_t arTypeInfo::GetLastChild() const {
    NumberTypes();
    return lastChild;
}

void arTypeInfo::NumberTypes() {
    TypeRegistry& registry = Registry();
    if (registry.numbered) return;
    registry.numbered = true;
    for (arTypeInfo* type : registry.types) {
        type->typeNum = type->lastChild = 0;
        type->parent = type->firstChild = type->nextSibling = nullptr;
    }
    // Children are linked in registration order. A record whose super-class is
    // not registered becomes a root of its own.
    for (arTypeInfo* type : registry.types) {
        arTypeInfo* super = FindType(type->superName, true);
        if (super == nullptr || super == type) continue;
        type->parent = super;
        arTypeInfo** link = &super->firstChild;
        while (*link != nullptr) link = &(*link)->nextSibling;
        *link = type;
    }
    // Numbers start at 1: records caught in a cycle of super-class names are
    // never reached and keep 0, so they are no kind of any numbered record.
    uint64_t next = 1;
    for (arTypeInfo* type : registry.types)
        if (type->parent == nullptr) next = type->NumberSubtree(next);
}

uint64_t arTypeInfo::NumberSubtree(uint64_t next) {
    typeNum = next++;
    for (arTypeInfo* child = firstChild; child != nullptr; child = child->nextSibling)
        next = child->NumberSubtree(next);
    lastChild = next - 1;
    return next;
}

}  // namespace arUtility
