#pragma once
// arDictionary: free-form text key/values of an editable object, saved as a
// block of quoted pairs:
//
//     arDictionary {
//         "key"	"value"
//     }
//
// Keys are compared without regard to case.
#include "lib/ve_dict.h"
#include "utility/ar_serializable.h"

namespace arUtility {

class arDictionary : public arSerializable {
public:
    AR_CLASS_TYPE(arDictionary)
    AR_CLASS_CREATABLE(arDictionary)

    // Writes nothing when the dictionary is empty.
    [[nodiscard]] bool Save(veFile& file) const override;
    // Reads the block that follows the class name, replacing every pair; false
    // when the lexer reported an error.
    [[nodiscard]] bool Load(veLexer& lexer) override;

    veDict& GetDict() { return dict; }
    const veDict& GetDict() const { return dict; }

private:
    bool ReadPairs(veLexer& lexer);

    veDict dict;
};

}  // namespace arUtility
