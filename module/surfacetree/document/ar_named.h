#pragma once
// arNamed: an editable object with a name. The name is a reflected property
// ("name", edited under Object/Name) and is the quoted word that follows the
// class name in a saved block.
#include "lib/ve_str.h"
#include "utility/ar_editable.h"
#include "utility/ar_property_reference.h"
#include "utility/ar_property_value.h"

namespace arUtility {

class arNamed : public arEditable {
public:
    AR_CLASS_TYPE(arNamed)
    AR_CLASS_CREATABLE(arNamed)
    AR_CLASS_CLONEABLE(arNamed)

    arNamed() = default;
    arNamed(const arNamed& source);
    arNamed& operator=(const arNamed&) = delete;

    // Both bind the name property when WantsNameProperty says so.
    void OnCreate() override;
    void OnCopy(const arClass& source) override;

    // Writes the class name at the file's indentation, then the quoted name
    // and a blank; false when the file could not be written.
    [[nodiscard]] bool Save(veFile& file) const override;
    // Reads one token as the name; without one, the lexer error
    // "arNamed::Load: could not read name" and false.
    [[nodiscard]] bool Load(veLexer& lexer) override;

    // Whether OnCreate and OnCopy bind the name property; true here.
    virtual bool WantsNameProperty() const { return true; }

    const veStr& GetName() const { return name.Get(); }
    // Changes the name through its property value (validators and listeners
    // run); false when nothing changed.
    bool SetName(const char* newName) { return name.Set(newName); }
    arProperties::arPropertyValue<veStr>& NameValue() { return name; }

private:
    void BindNameProperty();

    arProperties::arPropertyValue<veStr> name;
    arProperties::arPropertyReference nameReference;
};

}  // namespace arUtility
