#pragma once
// arTextureTGA_Properties: an image read from a Targa file, named relative to
// the game's file system. Keyword: name "<file>" (the value on the same line).
// The name "<none>" (in any letter case) or an empty name gives no source.
#include "surfacetree/images/ar_image_properties.h"

namespace arSurfaceTree {

class arTextureTGA_Properties : public arUtility::arWithKeywordRows<arTextureTGA_Properties, arImageProperties> {
public:
    AR_CLASS_TYPE(arTextureTGA_Properties)
    AR_CLASS_CREATABLE(arTextureTGA_Properties)

    arImageSource* GetSource() const override;
    const char* GetSourceTypeName() const override { return "arTextureTGA"; }

    const veStr& GetFileName() const { return fileName.Get(); }
    arProperties::arPropertyValue<veStr>& FileName() { return fileName; }

    // Whether name names no file: empty or "<none>" in any letter case.
    static bool NamesNoFile(const char* name);

private:
    arProperties::arPropertyValue<veStr> fileName;

    static const arProperties::arPropertyRows<arTextureTGA_Properties> propertyRows;
};

}  // namespace arSurfaceTree
