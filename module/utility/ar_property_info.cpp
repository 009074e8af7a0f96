/*
 * Links infos into a process-wide list and maps each live object to the reference through which it
 * carries the property. The map is an array of entries plus a hash index from object address to
 * array position; the two must change together, and lookups go through FindInstanceIndex.
 * ShutdownMemory empties the infos but leaves them linked.
 */
#include "utility/ar_property_info.h"

#include "lib/ve_lib.h"

namespace arProperties {

// Constant-initialised, so infos of every file can link in during static construction.
arPropertyInfo* arPropertyInfo::first = nullptr;

arPropertyInfo::arPropertyInfo(const char* widget, int type, const char* description, const char* uiPath,
                               const char* name, const arMetaDataPair* extraMetaData, int instanceGrowth)
    : widget(widget),
      type(type),
      description(description),
      uiPath(uiPath),
      name(name),
      extraMetaData(extraMetaData),
      instances(instanceGrowth),
      instanceIndex(1024, instanceGrowth, instanceGrowth) {
    next = first;
    if (first != nullptr) first->previous = this;
    first = this;
}

arPropertyInfo::~arPropertyInfo() {
    // Without a predecessor this info is the head, so the list then starts at its successor.
    if (previous != nullptr)
        previous->next = next;
    else if (first == this)
        first = next;
    if (next != nullptr) next->previous = previous;
}

const char* arPropertyInfo::GetTypeName() const { return arPropertyTypeNameForMessage(type); }

const char* arPropertyInfo::FindMetaData(const char* key) const {
    if (const veDict::Pair* pair = metaData.FindKey(key)) return pair->value.c_str();
    // The static table may be absent; otherwise its null key ends the walk. Its keys match in any
    // letter case.
    for (const arMetaDataPair* pair = extraMetaData; pair != nullptr && pair->key != nullptr; ++pair)
        if (veStr::Icmp(pair->key, key) == 0) return pair->value;
    return nullptr;
}

int arPropertyInfo::FindInstanceIndex(const void* instance) const {
    // The key is the low 32 bits of the address, so 0x100001000 and 0x200001000 share one;
    // comparing the full pointers tells them apart.
    for (int i = instanceIndex.First(InstanceKey(instance)); i != -1; i = instanceIndex.Next(i))
        if (instances[i].instance == instance) return i;
    return -1;
}

void arPropertyInfo::BindInstance(const void* instance, arPropertyReference* reference) {
    int found = FindInstanceIndex(instance);
    if (found >= 0) {
        instances[found].reference = reference;
    } else {
        int added = instances.Append(Instance{instance, reference});
        instanceIndex.Add(InstanceKey(instance), added);
    }
    // Unbinding does not clear this, so it stays set after the last instance has gone.
    flags |= BOUND;
}

void arPropertyInfo::UnbindInstance(const void* instance) {
    int found = FindInstanceIndex(instance);
    // Also reached by objects destroyed after ShutdownMemory has emptied the map.
    if (found < 0) return;
    // The last entry moves into the gap, so no other index changes.
    int last = instances.Num() - 1;
    instanceIndex.Remove(InstanceKey(instance), found);
    // Removing A from A, B, C moves C from position 2 to 0, so its index entry for 2 must be
    // replaced by one for 0. Removing C itself moves nothing.
    if (found != last) {
        const void* moved = instances[last].instance;
        instanceIndex.Remove(InstanceKey(moved), last);
        instances[found] = instances[last];
        instanceIndex.Add(InstanceKey(moved), found);
    }
    instances.RemoveIndex(last);
}

arPropertyReference* arPropertyInfo::FindInstance(const void* instance) const {
    int found = FindInstanceIndex(instance);
    return found >= 0 ? instances[found].reference : nullptr;
}

void arPropertyInfo::ClearInstances() {
    instances.Clear();
    instanceIndex.Clear();
}

int arPropertyInfo::ShutdownMemory() {
    int count = 0;
    for (arPropertyInfo* info = first; info != nullptr; info = info->next, ++count) {
        info->metaData.Clear();
        info->secondMetaData.Clear();
        info->ClearInstances();
    }
    veLib::console->DPrintf("arPropertyInfo::ShutdownMemory: shutdown %i instances\n", count);
    return count;
}

}  // namespace arProperties
