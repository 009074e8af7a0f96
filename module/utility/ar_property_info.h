#pragma once
// arPropertyInfo: the static description of one property of one class — how
// an editor presents it (widget, type, description, place in the property
// tree, extra metadata) and which live objects carry it. Every info is linked
// into a process-wide list.
//
// Widgets: "edit", "slider", "check", "choice", "color". Metadata keys read by
// editors include "useredit", "numeric", "step", "range", "digits", "choices",
// "componentNames", "showBrowseButton", "browseFilter", "browseTitle",
// "browseInitialPath", "browsePreview", "relativePath", "declIdentifier",
// "showText", "checkedText" and "uncheckedText"; an empty value marks a flag.
#include <cstdint>

#include "lib/ve_dict.h"
#include "lib/ve_hash_index.h"
#include "lib/ve_list.h"
#include "utility/ar_property_reference.h"

namespace arProperties {

// One entry of a static metadata table; a table ends with a null key.
struct arMetaDataPair {
    const char* key;
    const char* value;
};

class arPropertyInfo {
public:
    enum Flags : uint32_t {
        BOUND = 1,  // at least one instance has bound the property
    };

    // All texts and the extra table must outlive the info (they are static).
    // instanceGrowth is the growth step of the instance map.
    arPropertyInfo(const char* widget, int type, const char* description, const char* uiPath, const char* name,
                   const arMetaDataPair* extraMetaData = nullptr, int instanceGrowth = 1024);
    ~arPropertyInfo();
    arPropertyInfo(const arPropertyInfo&) = delete;
    arPropertyInfo& operator=(const arPropertyInfo&) = delete;

    const char* GetWidget() const { return widget; }
    int GetType() const { return type; }
    // The type code's name ("vec3"), or "<<INVALID TYPE>>".
    const char* GetTypeName() const;
    const char* GetDescription() const { return description; }
    const char* GetUIPath() const { return uiPath; }
    const char* GetName() const { return name; }
    const arMetaDataPair* GetExtraMetaData() const { return extraMetaData; }
    // Metadata filled in at run time (choice dictionaries, declaration names).
    veDict& GetMetaData() { return metaData; }
    const veDict& GetMetaData() const { return metaData; }
    veDict& GetSecondMetaData() { return secondMetaData; }
    // The value of a metadata key: from the run-time metadata when set there,
    // else from the static table; null when neither has it.
    const char* FindMetaData(const char* key) const;
    bool IsBound() const { return (flags & BOUND) != 0; }

    // Records that instance carries the property through reference (replacing
    // an earlier record of the same instance) and marks the info bound.
    void BindInstance(const void* instance, arPropertyReference* reference);
    // Forgets instance; called when it is destroyed.
    void UnbindInstance(const void* instance);
    // The reference through which instance carries the property, or null.
    arPropertyReference* FindInstance(const void* instance) const;
    int NumInstances() const { return instances.Num(); }

    // The process-wide list of infos, newest first.
    static arPropertyInfo* GetFirst() { return first; }
    arPropertyInfo* GetNext() const { return next; }
    // Empties every info's metadata and instance map and prints the developer
    // message "arPropertyInfo::ShutdownMemory: shutdown %i instances\n" with the
    // number of infos; returns that number.
    static int ShutdownMemory();

private:
    struct Instance {
        const void* instance;
        arPropertyReference* reference;
    };

    static int InstanceKey(const void* instance) { return int(uint32_t(uintptr_t(instance))); }
    int FindInstanceIndex(const void* instance) const;
    void ClearInstances();

    veDict metaData;
    const char* widget;
    int32_t type;
    const char* description;
    const char* uiPath;
    const char* name;
    const arMetaDataPair* extraMetaData;
    veDict secondMetaData;
    uint32_t flags = 0;
    arPropertyInfo* next = nullptr;
    arPropertyInfo* previous = nullptr;
    veList<Instance> instances;
    veHashIndex instanceIndex;

    static arPropertyInfo* first;
};

}  // namespace arProperties
