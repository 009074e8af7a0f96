#include "surfacetree/images/ar_image_properties.h"

#include <cstdlib>

#include "api/ve_file.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/images/ar_image_source_manager.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arImageProperties, arEditable)

namespace {

const arProperties::arMetaDataPair clampMetaData[] = {
    {"choices", "Default|Override with Repeat|Override with Clamp|"}, {nullptr, nullptr}};
arProperties::arPropertyInfo clampInfo("choice", arProperties::PT_STRING,
                                       "Override clamp for distribution image source.",
                                       "Image Properties/Clamp Distribution To Edge", "clampDistributionToEdge",
                                       clampMetaData);

}  // namespace

void arImageProperties::OnCreate() {
    BindParameter(clampInfo, clampToEdge, clampToEdgeReference);
    ResetToDefaults();
}

void arImageProperties::ResetToDefaults() { clampToEdge.Set("0"); }

int arImageProperties::GetClampMode() const { return std::atoi(clampToEdge.Get()); }

bool arImageProperties::Load(veLexer& lexer) {
    const char* className = GetType().GetName();
    ResetToDefaults();
    if (!lexer.ExpectTokenString("{")) return false;
    bool failed = false;
    veToken token;
    while (true) {
        if (!lexer.ReadToken(token)) {
            lexer.Error("%s::Load : EOF without closing brace", className);
            return false;
        }
        if (failed) return false;
        if (token.type == TT_PUNCTUATION && token == "}") return true;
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
    if (keyword.Icmp("clamp") != 0) return false;
    clampToEdge.Set(veStr::Formatted("%d", lexer.ParseInt()));
    return true;
}

bool arImageProperties::Save(veFile& file) const {
    SaveKeywords(file);
    return file.Good();
}

void arImageProperties::SaveKeywords(veFile& file) const {
    int clampMode = GetClampMode();
    if (clampMode != 0) WriteLine(file, veStr::Formatted("clamp %d\n", clampMode));
}

void arImageProperties::WriteLine(veFile& file, const char* text) { arTextUtilities::Write(&file, text, true); }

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
    if (--referenceCount <= 0) delete this;
}

void arImageProperties::SetNotification(bool notify) {
    arProperties::arPropertyTable& table = GetProperties();
    for (int i = 0; i < table.Num(); ++i) {
        arProperties::arPropertyValueBase* value = table.GetHandle(i)->value;
        uint8_t flags = value->GetFlags();
        value->SetFlags(notify ? uint8_t(flags | arProperties::arPropertyValueBase::NOTIFY)
                               : uint8_t(flags & ~arProperties::arPropertyValueBase::NOTIFY));
    }
}

}  // namespace arSurfaceTree
