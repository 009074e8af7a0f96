#pragma once
// arImageProperties: the editable parameters of an image — a Targa file, a
// noise generator ... Each subclass adds its parameters as properties and
// names the source class made from them; GetSource finds a live source made
// from equal parameters or makes one. Every parameter change gives the owning
// image a matching source (OnParameterChanged), since a shared source itself
// never changes.
//
// Text form (inside an image block): keyword lines up to a closing brace,
//     { clamp 2 name "textures/rock.tga" }
// Keywords are offered to the handlers from the base class down to the most
// derived class and compared without regard to case.
#include <cstdint>

#include "lib/ve_str.h"
#include "lib/ve_token.h"
#include "utility/ar_editable.h"
#include "utility/ar_property_row.h"
#include "utility/ar_with_property_rows.h"

namespace arSurfaceTree {

class arImage;
class arImageSource;

// OnCreate binds the properties of each class's rows, watched (BindRows), and
// sets them to their defaults; a subclass with rows of its own derives through
// arUtility::arWithKeywordRows, which adds them to the keyword handlers below.
class arImageProperties : public arUtility::arWithPropertyRows<arImageProperties, arUtility::arEditable> {
public:
    AR_CLASS_TYPE(arImageProperties)

    // Reads the block "{ keyword lines }" after resetting to the defaults.
    // False, with a lexer error naming the class, for an unknown keyword, a
    // bad value or a missing closing brace.
    [[nodiscard]] bool Load(veLexer& lexer) override;
    // Writes the keyword lines at the file's indentation.
    [[nodiscard]] bool Save(veFile& file) const override;

    // Sets every parameter to its default; subclasses reset their base first.
    virtual void ResetToDefaults();
    // Reads the value of a keyword this class knows; false when it does not
    // know the keyword (value errors are lexer errors).
    [[nodiscard]] virtual bool LoadKeyword(const veToken& keyword, veLexer& lexer);
    // Writes this class's keyword lines; subclasses write their base's first.
    virtual void SaveKeywords(veFile& file) const;

    // A source for the current parameters with one reference for the caller:
    // a matching live one, else a new one; null when there is none to be had.
    virtual arImageSource* GetSource() const;
    // The class name of the sources made from these properties.
    virtual const char* GetSourceTypeName() const = 0;

    // Run after any parameter changed: gives the owning image a matching source.
    void OnParameterChanged();

    // The clamp choice: "0" the node decides, "1" repeat, "2" clamp.
    const veStr& GetClampToEdge() const { return clampToEdge.Get(); }
    // The clamp choice as a number (0 when it is not one).
    int GetClampMode() const;
    arProperties::arPropertyValue<veStr>& ClampToEdge() { return clampToEdge; }

    arImage* GetOwner() const { return owner; }
    void SetOwner(arImage* image) { owner = image; }

    void AddReference() { ++referenceCount; }
    // One reference less; deletes the properties at the last one.
    void Release();
    int GetReferenceCount() const { return referenceCount; }

    // Switches the change notification of every property on or off.
    void SetNotification(bool notify);

protected:
    // Binds the parameters of a class's rows, each watched so that its changes
    // reach OnParameterChanged.
    template <typename Owner>
    void BindRows(const arProperties::arPropertyRows<Owner>& rows, Owner& owner) {
        rows.Bind(owner);
        rows.VisitProperties(owner, [this](auto& value) { this->WatchParameter(value); });
    }

private:
    template <typename T>
    void WatchParameter(arProperties::arPropertyValue<T>& value) {
        value.AddListener(this, &arImageProperties::ParameterChanged<T>);
    }
    template <typename T>
    void ParameterChanged(const T&, const T&) {
        OnParameterChanged();
    }

    arProperties::arPropertyValue<veStr> clampToEdge;
    arImage* owner = nullptr;
    int32_t referenceCount = 0;

    static const arProperties::arPropertyRows<arImageProperties> propertyRows;
};

}  // namespace arSurfaceTree
