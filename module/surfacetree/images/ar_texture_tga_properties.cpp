#include "surfacetree/images/ar_texture_tga_properties.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arTextureTGA_Properties, arImageProperties)

namespace {

const arProperties::arMetaDataPair fileNameMetaData[] = {{"showBrowseButton", ""},
                                                         {"browseFilter", "tga;Targa Files (*.tga)"},
                                                         {"browseInitialPath", "/textures/"},
                                                         {"browsePreview", ""},
                                                         {nullptr, nullptr}};

}  // namespace

const arProperties::arPropertyRows<arTextureTGA_Properties> arTextureTGA_Properties::propertyRows{{
    {"fileName",
     {"edit", "Texture image to use for rendering.", "Image Properties/File Name", fileNameMetaData},
     &arTextureTGA_Properties::fileName,
     "<none>",
     "name",
     arProperties::arFileForms::quotedOnLine},
}};

bool arTextureTGA_Properties::NamesNoFile(const char* name) {
    return name[0] == '\0' || veStr::Icmp(name, "<none>") == 0;
}

arImageSource* arTextureTGA_Properties::GetSource() const {
    return NamesNoFile(fileName.Get()) ? nullptr : arImageProperties::GetSource();
}

}  // namespace arSurfaceTree
