#pragma once
// veDict: an ordered set of text key/value pairs with case-insensitive keys.
#include "ve_hash_index.h"
#include "ve_list.h"
#include "ve_str.h"

class veFile;
class veLexer;

class veDict {
public:
    struct Pair {
        veStr key;
        veStr value;
    };

    veDict();

    void Set(const char* key, const char* value);
    void SetInt(const char* key, int value);
    void SetFloat(const char* key, float value);
    // The value of key, or defaultValue when the key is missing.
    const char* GetString(const char* key, const char* defaultValue = "") const;
    int GetInt(const char* key, int defaultValue = 0) const;
    float GetFloat(const char* key, float defaultValue = 0.0f) const;
    bool GetBool(const char* key, bool defaultValue = false) const;
    const Pair* FindKey(const char* key) const;
    bool Delete(const char* key);
    void Clear();

    int GetNumKeyVals() const { return pairs.Num(); }
    const Pair& GetKeyVal(int index) const { return pairs[index]; }

private:
    int FindIndex(const char* key) const;

    veList<Pair> pairs;
    veHashIndex index;
};
