/*
 * Fills the global table of GL function pointers: the core entries take the addresses of the
 * linked functions, the extension entries come from the host by name. The slot array and the
 * table's members expand from the same list, so a slot's name and address belong together.
 */
#include "gl/ar_gl_table.h"

#include "services/host_services.h"

arGLTable gl;

namespace {

struct ExtensionSlot {
    const char* name;
    void** address;
};

const ExtensionSlot extensionSlots[] = {
#define TW_GL_EXT(type, name) {#name, reinterpret_cast<void**>(&gl.name)},
#include "gl/gl_extension_functions.inc"
#undef TW_GL_EXT
};
static_assert(sizeof(extensionSlots) / sizeof(extensionSlots[0]) == arGL::numExtensionFunctions,
              "the extension table lists every entry point once");

}  // namespace

namespace arGL {

void BindCoreFunctions() {
#define TW_GL_CORE(name) gl.name = &::name;
#include "gl/gl_core_functions.inc"
#undef TW_GL_CORE
    // Run after LoadExtensions, this would wipe whatever these six had been given.
    gl.glMultiTexCoord2fARB = nullptr;
    gl.glMultiTexCoord2fvARB = nullptr;
    gl.glMultiTexCoord4fARB = nullptr;
    gl.glMultiTexCoord4fvARB = nullptr;
    gl.glActiveTextureARB = nullptr;
    gl.glClientActiveTextureARB = nullptr;
}

void LoadExtensions() {
    for (const ExtensionSlot& slot : extensionSlots) *slot.address = hostPlatform->GetGLProcAddress(slot.name);
}

// index must lie in 0 to 80; it is not checked.
const char* ExtensionName(int index) { return extensionSlots[index].name; }

void* ExtensionAddress(int index) { return *extensionSlots[index].address; }

}  // namespace arGL
