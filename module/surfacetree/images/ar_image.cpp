/*
 * Keeps an image's properties object and the source made from it in step with the chosen type.
 * Setting imageSourceType, from code or from Load, triggers OnSourceTypeChanged, which drops the
 * old pair and creates properties by class name. OnCreate has to run first, because it attaches
 * that listener.
 */
#include "surfacetree/images/ar_image.h"

#include "api/ve_file.h"
#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "surfacetree/images/ar_image_properties.h"
#include "surfacetree/images/ar_image_source.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arImage, arEditable)

namespace {

const arProperties::arMetaDataPair sourceTypeMetaData[] = {{"choices", "texture|noise|rocky|marble|geometryBased|"},
                                                           {nullptr, nullptr}};
arProperties::arPropertyInfo sourceTypeInfo("choice", arProperties::PT_STRING, "Image type.",
                                            "Image Properties/Source Type", "imageSourceType", sourceTypeMetaData);

// The stored class name of every label of the type choice.
void FillSourceTypeChoices() {
    // The property info is shared by all images, so its choices are filled once; finding "texture"
    // means that is done.
    veDict& choices = sourceTypeInfo.GetMetaData();
    if (choices.FindKey("texture") != nullptr) return;
    choices.Set("texture", "arTextureTGA_Properties");
    choices.Set("noise", "arImage_Generator_RawNoise_Properties");
    choices.Set("rocky", "arImage_Generator_Rocky_Properties");
    choices.Set("marble", "arImage_Generator_Marble_Properties");
    choices.Set("geometryBased", "arGeometryBased_Properties");
}

}  // namespace

arImage::~arImage() {
    ReleaseProperties();
    SetSource(nullptr);
}

void arImage::OnCreate() {
    FillSourceTypeChoices();
    BindProperty(sourceTypeInfo, imageSourceType, imageSourceTypeReference);
    imageSourceType.AddListener(this, &arImage::OnSourceTypeChanged);
}

void arImage::SetSourceType(const char* className) { imageSourceType.Set(className); }

// Takes over the caller's reference without adding one; null just lets go of the current source.
void arImage::SetSource(arImageSource* newSource) {
    if (source != nullptr) source->Release();
    source = newSource;
}

void arImage::Release() {
    if (--referenceCount <= 0) delete this;
}

void arImage::ReleaseProperties() {
    if (properties == nullptr) return;
    // The owner is cleared only if it is this image, so another owner's link stays intact. This
    // precedes Release, after which the object may be gone.
    if (properties->GetOwner() == this) properties->SetOwner(nullptr);
    properties->Release();
    properties = nullptr;
}

void arImage::OnSourceTypeChanged(const veStr& oldType, const veStr& newType) {
    beforeTypeChange(*this);
    ReleaseProperties();
    SetSource(nullptr);
    if (!newType.IsEmpty()) {
        arUtility::arClass* made = arUtility::arClass::CreateInstance(newType);
        auto* madeProperties = dynamic_cast<arImageProperties*>(made);
        if (madeProperties == nullptr) {
            // Either nothing was created or the object is of another class; deleting null is
            // harmless.
            delete made;
            arUtility::WarnAtReadingPlace("Could not create class of type '%s'", newType.c_str());
        } else {
            properties = madeProperties;
            properties->AddReference();
            properties->SetOwner(this);
            // During Load the properties still hold defaults here, so Load fetches the source
            // itself after reading them.
            if (!loading) SetSource(properties->GetSource());
        }
    }
    afterTypeChange(*this);
}

bool arImage::Load(veLexer& lexer) {
    if (!lexer.ExpectTokenString("image")) return false;
    readFromFile = lexer.GetFileName();
    readFromLine = lexer.GetLineNum();
    veToken className;
    if (!lexer.ReadToken(className)) {
        lexer.Error("arImage::Load : EOF without image type");
        return false;
    }
    // Set runs OnSourceTypeChanged, which reads this flag.
    loading = true;
    imageSourceType.Set(className);
    loading = false;
    if (properties == nullptr) return false;

    // Notifications are held back while the keywords are read and restored even if reading fails.
    properties->SetNotification(false);
    bool loaded = properties->Load(lexer);
    properties->SetNotification(true);
    SetSource(properties->GetSource());
    return loaded && source != nullptr;
}

bool arImage::Save(veFile& file) const {
    if (properties == nullptr) return false;
    // Writes the class name that Load reads back after "image".
    arTextUtilities::Write(&file, FloatStringFormat("image %s {\n", properties->GetType().GetName()), true);
    arTextUtilities::Indent(&file);
    bool saved = properties->Save(file);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    return saved && file.Good();
}

}  // namespace arSurfaceTree
