#include "surfacetree/document/ar_conversion_commands.h"

#include <vector>

#include "lib/ve_str.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/document/ar_tree_conversion.h"

namespace arSurfaceTree {

namespace {

const char rule[] = "------------------------------------------\n";

// The whole file; false when it cannot be opened.
bool ReadWholeFile(const char* name, veStr& text) {
    veFile* file = hostFileSystem->OpenFileRead(name);
    if (file == nullptr) return false;
    std::vector<char> bytes(size_t(std::max(file->Length(), 0)));
    int read = file->Read(bytes.data(), int(bytes.size()));
    hostFileSystem->CloseFile(file);
    text = veStr(bytes.data(), std::max(read, 0));
    return true;
}

// False when the file cannot be opened; a write that fails once the file is
// open is reported, so that a file is never announced as converted when it
// was not written.
bool WriteWholeFile(const char* name, const veStr& text) {
    veFile* file = hostFileSystem->OpenFileWrite(name);
    if (file == nullptr) return false;
    bool written = file->Write(text.c_str(), text.Length()) == text.Length() && file->Good();
    written = hostFileSystem->CloseFile(file) && written;
    if (!written) hostConsole->Warning("Couldn't write '%s'", name);
    return written;
}

// Converts every file of the folder with the extension and writes it back.
void ConvertFiles(const char* folder, const char* extension, const char* heading, veStr (*convert)(const veStr&)) {
    veFileList* files = hostFileSystem->ListFiles(folder, extension);
    if (files == nullptr) return;
    bool announced = false;
    for (int i = 0; i < files->GetNumFiles(); ++i) {
        veStr name = veStr::Formatted("%s/%s", folder, files->GetFile(i));
        veStr text;
        if (!ReadWholeFile(name, text) || !WriteWholeFile(name, convert(text))) continue;
        if (!announced) {
            hostConsole->Printf(heading, arRootNode::treeVersion);
            hostConsole->Printf("%s", rule);
            announced = true;
        }
        hostConsole->Printf("Converted %s\n", name.c_str());
    }
    if (announced) {
        hostConsole->Printf("Finished.\n");
        hostConsole->Printf("%s", rule);
    }
    hostFileSystem->FreeFileList(files);
}

}  // namespace

void convertSFT(const veCmdArgs& args) {
    ConvertFiles("maps", ".sft", "Converting SurfaceTree files to version %i\n", ConvertSurfaceTreeText);
}

void convertRTL(const veCmdArgs& args) {
    ConvertFiles("tilewright/roadtemplates", ".rtl", "Converting RoadTemplate files to version %i\n",
                 ConvertRoadTemplateText);
    hostDeclManager->Reload(false, false);
}

const arConversionCommand conversionCommands[2] = {
    {"convertSFT", convertSFT, CMD_FL_SYSTEM | CMD_FL_TOOL,
     "Brings all out-of-date SurfaceTree files up to the latest version, if possible."},
    {"convertRTL", convertRTL, CMD_FL_SYSTEM | CMD_FL_TOOL,
     "Brings all out-of-date RoadTemplate files up to the latest version, if possible."},
};

}  // namespace arSurfaceTree
