#include "tool/ar_tree_check.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/renderers/ar_node_visual.h"
#include "tool/ar_surface_tree_system.h"
#include "tool/ar_tilewright.h"
#include "utility/ar_reading_place.h"

namespace arTreeCheck {

namespace {

veStr Format(const char* fmt, va_list arguments) {
    veStr text;
    text.VFormat(fmt, arguments);
    return text;
}

// Stands in for the host's console while the map is read: warnings become
// the check's problems, progress is kept quiet, errors still end the command.
class CollectingConsole : public HostConsole {
public:
    explicit CollectingConsole(HostConsole& host) : host(host) {}

    void SetRefreshOnPrint(bool) override {}
    void Printf(const char*, ...) override {}
    void DPrintf(const char*, ...) override {}
    void Warning(const char* fmt, ...) override {
        va_list arguments;
        va_start(arguments, fmt);
        warnings.push_back(Format(fmt, arguments));
        va_end(arguments);
    }
    void DWarning(const char*, ...) override {}
    void BeginWarningSummary(const char*) override {}
    void PrintWarningSummary() override {}
    [[noreturn]] void Error(const char* fmt, ...) override {
        va_list arguments;
        va_start(arguments, fmt);
        veStr text = Format(fmt, arguments);
        va_end(arguments);
        host.Error("%s", text.c_str());
        std::abort();  // the host's errors do not return
    }
    [[noreturn]] void FatalError(const char* fmt, ...) override {
        va_list arguments;
        va_start(arguments, fmt);
        veStr text = Format(fmt, arguments);
        va_end(arguments);
        host.FatalError("%s", text.c_str());
        std::abort();  // the host's errors do not return
    }

    std::vector<veStr> warnings;

private:
    HostConsole& host;
};

// Puts the collecting console in the host's place for the module and the
// foundation library, and the host's back when it goes.
class ConsoleSwap {
public:
    explicit ConsoleSwap(HostConsole& standIn) : host(hostConsole) { hostConsole = &standIn; }
    ~ConsoleSwap() { hostConsole = host; }
    ConsoleSwap(const ConsoleSwap&) = delete;
    ConsoleSwap& operator=(const ConsoleSwap&) = delete;

private:
    HostConsole* host;
};

// Reads the header of every image a node names, each warning naming the line
// of its image block.
void PrepareImages(const arSurfaceTree::arNode& node) {
    if (const arSurfaceTree::arNode_Visual* renderer = node.GetRenderer()) {
        for (int slot = 0; slot < arSurfaceTree::MAX_IMAGE_SLOTS; ++slot) {
            const arSurfaceTree::arImage* image = renderer->GetSlot(slot).image;
            if (image == nullptr || image->GetSource() == nullptr) continue;
            arUtility::arReadingPlace place(image->ReadFromFile(), image->ReadFromLine());
            image->GetSource()->Prepare();
        }
    }
    for (int i = 0; i < node.NumChildren(); ++i) PrepareImages(*node.GetChild(i));
}

// Reads the tree and what it names; the warnings are collected by the console.
void ReadMap(const char* treeFile) {
    if (!arSurfaceTreeSystem::HasBuiltInDeclarations()) return;
    arSurfaceTree::arRootNode root;
    if (!root.LoadTree(treeFile, false)) {
        hostConsole->Warning("the tree could not be read");
        return;
    }
    PrepareImages(root);
}

}  // namespace

bool HasOption(const veCmdArgs& args, const char* option) {
    for (int i = hostToolArgs->FirstArgumentIndex(); i < args.Argc(); ++i)
        if (veStr::Icmp(args.Argv(i), option) == 0) return true;
    return false;
}

veStr ProblemLine(const char* warning, const char* fallbackFile) {
    static const char prefix[] = "file ";
    const char* lineMark = strstr(warning, ", line ");
    int line = 0, consumed = 0;
    if (strncmp(warning, prefix, strlen(prefix)) == 0 && lineMark != nullptr &&
        sscanf(lineMark, ", line %d: %n", &line, &consumed) == 1 && consumed > 0) {
        veStr file(warning + strlen(prefix));
        file.CapLength(int(lineMark - warning - strlen(prefix)));
        return veStr::Formatted("%s:%d: %s", file.c_str(), line, lineMark + consumed);
    }
    return veStr::Formatted("%s: %s", fallbackFile, warning);
}

bool Run(const veCmdArgs& args) {
    veStr treeFile = arTilewrightLocal::NormaliseMapName(args.Argv(args.Argc() - 1));
    treeFile.DefaultFileExtension("sft");
    CollectingConsole collected(*hostConsole);
    arSurfaceTreeSystem::Startup(false);
    {
        ConsoleSwap swap(collected);
        ReadMap(treeFile);
    }
    arSurfaceTreeSystem::Shutdown();
    for (const veStr& warning : collected.warnings) hostConsole->Printf("%s\n", ProblemLine(warning, treeFile).c_str());
    return collected.warnings.empty();
}

}  // namespace arTreeCheck
