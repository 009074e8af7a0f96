/*
 * Maps class names to functions that make objects, so that a name read from a file can become an
 * instance. Registration puts a clone of the given callable in one process-wide registry. Creation
 * looks the name up there and calls what it finds, or warns with similar names and yields null. A
 * name has to be registered before it can be created, and entries are not removed again.
 */
#include "utility/ar_class.h"

#include <memory>

#include "lib/ve_exception.h"
#include "lib/ve_hash_index.h"
#include "lib/ve_lib.h"
#include "lib/ve_list.h"
#include "lib/ve_str.h"
#include "utility/ar_close_names.h"
#include "utility/ar_reading_place.h"

namespace arUtility {

AR_REGISTER_TYPE(arClass, )

namespace {

// Class name to creation function. Names are the static class-name texts.
class CreationRegistry {
public:
    struct Entry {
        const char* name;
        std::unique_ptr<arCreationFunction> create;
    };

    // "; did you mean ..." with the registered names close to name.
    veStr CloseNames(const char* name) const {
        arCloseNames close(name);
        for (const Entry& entry : entries) close.Offer(entry.name);
        return close.Suggestion();
    }

    const Entry* Find(const char* name) const {
        // Different names can share a hash chain, so each candidate's text is compared, with case.
        for (int i = index.First(veStr::Hash(name)); i != -1; i = index.Next(i))
            if (veStr::Cmp(entries[i].name, name) == 0) return &entries[i];
        return nullptr;
    }

    // Takes ownership of create. It does not look for duplicates, so the caller runs Find first.
    void Add(const char* name, arCreationFunction* create) {
        int added = entries.Append(Entry{name, std::unique_ptr<arCreationFunction>(create)});
        index.Add(veStr::Hash(name), added);
    }

private:
    veList<Entry> entries{16};
    veHashIndex index{1024, 16, 16};
};

CreationRegistry& Registry() {
    // Built on first use, because AR_REGISTER_CLASS registers from static initialisers, whose
    // order across source files is not fixed.
    static CreationRegistry registry;
    return registry;
}

}  // namespace

void arClass::RegisterCreationFunction(const char* name, arCreationFunction*& callable) {
    // Owned from here on, so the callable is destroyed on the throwing path too.
    std::unique_ptr<arCreationFunction> given(callable);
    callable = nullptr;
    if (Registry().Find(name) != nullptr)
        throw veException((veStr("Type ") + name + " already has a creation function defined").c_str());
    Registry().Add(name, given->Clone());
}

arClass* arClass::CreateInstance(const char* name) {
    const CreationRegistry::Entry* entry = Registry().Find(name);
    if (entry == nullptr) {
        WarnAtReadingPlace("Type '%s' doesn't have a creation function defined%s", name,
                           Registry().CloseNames(name).c_str());
        return nullptr;
    }
    return (*entry->create)();
}

bool arClass::IsCreatable(const char* name) { return Registry().Find(name) != nullptr; }

}  // namespace arUtility
