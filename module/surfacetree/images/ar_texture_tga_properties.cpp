#include "surfacetree/images/ar_texture_tga_properties.h"

#include "lib/ve_lexer.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arTextureTGA_Properties, arImageProperties)

namespace {

const arProperties::arMetaDataPair fileNameMetaData[] = {{"showBrowseButton", ""},
                                                         {"browseFilter", "tga;Targa Files (*.tga)"},
                                                         {"browseInitialPath", "/textures/"},
                                                         {"browsePreview", ""},
                                                         {nullptr, nullptr}};
arProperties::arPropertyInfo fileNameInfo("edit", arProperties::PT_STRING, "Texture image to use for rendering.",
                                          "Image Properties/File Name", "fileName", fileNameMetaData);

}  // namespace

void arTextureTGA_Properties::OnCreate() {
    arImageProperties::OnCreate();
    BindParameter(fileNameInfo, fileName, fileNameReference);
}

void arTextureTGA_Properties::ResetToDefaults() {
    arImageProperties::ResetToDefaults();
    fileName.Set("<none>");
}

bool arTextureTGA_Properties::LoadKeyword(const veToken& keyword, veLexer& lexer) {
    if (arImageProperties::LoadKeyword(keyword, lexer)) return true;
    if (keyword.Icmp("name") != 0) return false;
    veToken value;
    fileName.Set(lexer.ReadTokenOnLine(value) ? veStr(value) : veStr());
    return true;
}

void arTextureTGA_Properties::SaveKeywords(veFile& file) const {
    arImageProperties::SaveKeywords(file);
    WriteLine(file, veStr::Formatted("name \"%s\"\n", fileName.Get().c_str()));
}

bool arTextureTGA_Properties::NamesNoFile(const char* name) { return name[0] == '\0' || veStr::Icmp(name, "<none>") == 0; }

arImageSource* arTextureTGA_Properties::GetSource() const {
    return NamesNoFile(fileName.Get()) ? nullptr : arImageProperties::GetSource();
}

}  // namespace arSurfaceTree
