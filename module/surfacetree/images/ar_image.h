#pragma once
// arImage: an image slot of a node (its diffuse image, distribution image,
// height map ...). The property imageSourceType names the class of its
// properties ("arTextureTGA_Properties", empty for no image); the image owns
// one reference to those properties and one to the source obtained from them.
// Changing the type makes new properties through the class registry.
//
// Text form, in surface tree files and declarations:
//     image arTextureTGA_Properties {
//         name "textures/tilewright/white.tga"
//     }
//
// Images are counted references: made with count 1, deleted at the last Release.
#include <cstdint>

#include "utility/ar_editable.h"
#include "utility/ar_property_reference.h"

namespace arSurfaceTree {

class arImageProperties;
class arImageSource;

class arImage : public arUtility::arEditable {
public:
    AR_CLASS_TYPE(arImage)
    AR_CLASS_CREATABLE(arImage)

    arImage() = default;
    arImage(const arImage&) = delete;
    arImage& operator=(const arImage&) = delete;
    // Gives up the properties and the source.
    ~arImage() override;

    // Binds imageSourceType.
    void OnCreate() override;

    // Reads "image <properties class> { ... }". False when the class cannot
    // be made, its block is malformed or no source can be had for it.
    [[nodiscard]] bool Load(veLexer& lexer) override;
    // Writes the image block; false, writing nothing, for an image without
    // properties, and false when the file could not be written.
    [[nodiscard]] bool Save(veFile& file) const override;

    // Changes imageSourceType through the property system; an unchanged name does nothing.
    void SetSourceType(const char* className);
    const char* GetSourceType() const { return imageSourceType.Get(); }

    arImageProperties* GetImageProperties() const { return properties; }
    arImageSource* GetSource() const { return source; }
    // Releases the current source and keeps newSource, taking over the
    // caller's reference to it.
    void SetSource(arImageSource* newSource);

    void AddReference() { ++referenceCount; }
    // One reference less; deletes the image at the last one.
    void Release();
    int GetReferenceCount() const { return referenceCount; }
    // True while an image block is being read.
    bool IsLoading() const { return loading; }
    // Where the image block was read: the file and the line of "image"; empty
    // and 0 for an image that was not read from a file.
    const char* ReadFromFile() const { return readFromFile.c_str(); }
    int ReadFromLine() const { return readFromLine; }

    // Raised before and after imageSourceType changes.
    ChangeSignal beforeTypeChange;
    ChangeSignal afterTypeChange;

private:
    void OnSourceTypeChanged(const veStr& oldType, const veStr& newType);
    void ReleaseProperties();

    arProperties::arPropertyValue<veStr> imageSourceType;
    arProperties::arPropertyReference imageSourceTypeReference;
    arImageProperties* properties = nullptr;
    arImageSource* source = nullptr;
    int32_t referenceCount = 1;
    bool loading = false;
    veStr readFromFile;
    int readFromLine = 0;
};

}  // namespace arSurfaceTree
