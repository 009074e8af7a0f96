/*
 * Handles the clamp keyword common to all image blocks, the loop that reads such a block, and the
 * step from a set of parameters to a counted image source. Load resets the parameters and passes
 * the tokens before the closing brace to the virtual LoadKeyword, so keywords of derived classes
 * run through the same loop. A changed parameter ends in OnParameterChanged, which gives the
 * owning image the source that GetSource finds or makes.
 */
#include "surfacetree/images/ar_image_properties.h"

#include <cstdlib>

#include "api/ve_file.h"
#include "lib/ve_lexer.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/images/ar_image_source_manager.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arImageProperties, arEditable)
AR_DESCRIBE_FILE_LINES(arImageProperties, R"(An image block is an image source class and a braced list of its keywords,
on the line of an image keyword (in a visual block, a road template stage or
a stamp material):

```
diffuse image arTextureTGA_Properties { clamp 2 name "textures/rock.tga" }
```

Keywords are compared without regard to case; the keywords below belong to
every image source class.)")

namespace {

const arProperties::arMetaDataPair clampMetaData[] = {{"choices", "Default|Override with Repeat|Override with Clamp|"},
                                                      {nullptr, nullptr}};

// The clamp choice is a digit kept as text: read as an integer, written only
// when it is not 0.
bool ReadClampDigit(veLexer& lexer, veStr& value) {
    int digit = lexer.ParseInt();
    if (lexer.HadError()) return false;
    value = veStr::Formatted("%d", digit);
    return true;
}

veStr WriteClampDigit(const char* keyword, const veStr& value) {
    // Text that is not a number counts as 0 in atoi and, like the default, writes no line; "2"
    // with the keyword clamp gives the line "clamp 2".
    int digit = std::atoi(value);
    return digit != 0 ? veStr::Formatted("%s %d\n", keyword, digit) : veStr();
}

constexpr arProperties::arFileForm<veStr> clampDigit{&ReadClampDigit, &WriteClampDigit, nullptr,
                                                     "0 (as the image says), 1 (repeat) or 2 (clamp)"};

}  // namespace

const arProperties::arPropertyRows<arImageProperties> arImageProperties::propertyRows{{
    {"clampDistributionToEdge",
     {"choice", "Override clamp for distribution image source.", "Image Properties/Clamp Distribution To Edge",
      clampMetaData},
     &arImageProperties::clampToEdge,
     "0",
     "clamp",
     clampDigit},
}};

void arImageProperties::ResetToDefaults() { propertyRows.Reset(*this); }

int arImageProperties::GetClampMode() const { return std::atoi(clampToEdge.Get()); }

bool arImageProperties::Load(veLexer& lexer) {
    const char* className = GetType().GetName();
    // Keywords missing from the block must end up at their defaults: a clamp of 0 is not written
    // by Save, so an old value would otherwise survive a reload.
    ResetToDefaults();
    if (!lexer.ExpectTokenString("{")) return false;
    bool failed = false;
    veToken token;
    while (true) {
        if (!lexer.ReadToken(token)) {
            lexer.Error("%s::Load : EOF without closing brace", className);
            return false;
        }
        // A failure is acted on one token late but before the brace test, so a closing brace right
        // after a bad keyword still gives false.
        if (failed) return false;
        if (token.type == TT_PUNCTUATION && token == "}") return true;
        // The lexer may already carry an error from earlier text; comparing before and after fails
        // the block just for an error raised by this value.
        bool hadError = lexer.HadError();
        if (!LoadKeyword(token, lexer)) {
            lexer.Error("%s::Load : Unknown keyword '%s'", className, token.c_str());
            failed = true;
        } else if (!hadError && lexer.HadError()) {
            failed = true;
        }
    }
}

bool arImageProperties::LoadKeyword(const veToken& keyword, veLexer& lexer) {
    return propertyRows.Read(*this, keyword, lexer);
}

bool arImageProperties::Save(veFile& file) const {
    SaveKeywords(file);
    return file.Good();
}

void arImageProperties::SaveKeywords(veFile& file) const { propertyRows.Write(*this, file); }

arImageSource* arImageProperties::GetSource() const {
    arImageSourceManager& manager = arImageSourceManager::Get();
    arImageSource* source = manager.FindType(GetSourceTypeName(), *this);
    return source != nullptr ? source : manager.CreateType(GetSourceTypeName(), *this);
}

void arImageProperties::OnParameterChanged() {
    if (owner == nullptr) return;
    owner->SetSource(nullptr);
    owner->SetSource(GetSource());
}

void arImageProperties::Release() {
    // The count starts at 0, so a Release with no AddReference before it deletes too. The object
    // must come from new.
    if (--referenceCount <= 0) delete this;
}

void arImageProperties::SetNotification(bool notify) {
    arProperties::arPropertyTable& table = GetProperties();
    for (int i = 0; i < table.Num(); ++i) {
        // Just the NOTIFY bit changes; the other flags are kept.
        arProperties::arPropertyValueBase* value = table.GetHandle(i)->value;
        uint8_t flags = value->GetFlags();
        value->SetFlags(notify ? uint8_t(flags | arProperties::arPropertyValueBase::NOTIFY)
                               : uint8_t(flags & ~arProperties::arPropertyValueBase::NOTIFY));
    }
}

}  // namespace arSurfaceTree
