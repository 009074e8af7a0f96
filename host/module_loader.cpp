#include "host/module_loader.h"

#include <dlfcn.h>

twModule::~twModule() {
    if (handle) dlclose(handle);
}

bool twModule::Load(const std::string& path, HostImportTable& imports) {
    // The module stays mapped until the process ends, even after dlclose: its
    // singletons that live for the process (pools, the surface tree system)
    // stay reachable rather than vanishing with their last pointers.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror();
        error = "cannot load module '" + path + "': " + (reason ? reason : "unknown reason");
        return false;
    }
    auto getToolAPI = reinterpret_cast<GetToolAPI_t>(dlsym(handle, "GetToolAPI"));
    if (!getToolAPI) {
        error = "module '" + path + "' has no GetToolAPI entry point";
        return false;
    }
    exports = getToolAPI(&imports);
    if (!exports || !exports->tool) {
        error = "module '" + path + "' returned no tool";
        return false;
    }
    if (exports->version != toolApiVersion) {
        error = "module '" + path + "' speaks tool API version " + std::to_string(exports->version) + ", this host " +
                std::to_string(toolApiVersion);
        return false;
    }
    return true;
}
