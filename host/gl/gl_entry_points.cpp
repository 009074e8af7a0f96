/*
 * Answers two questions about extensions: which one an entry point belongs to, and whether the
 * current context has it. The first comes from fixed tables, searched by ExtensionOfEntryPoint;
 * the second from GL's own extension string, searched by ListHasWord. The tables need no context,
 * while ContextHasExtension does. A caller combines them by looking up the extension for a name
 * and then asking the context for it.
 */
#include "host/gl/gl_entry_points.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// `entryPoints` points to an array that must end in a null pointer, since no length is stored and
// the search runs until it meets one.
struct ExtensionGroup {
    const char* extension;
    const char* const* entryPoints;
};

// Only names listed here are tied to the extension. glMultiTexCoord1fARB, for one, is absent, so
// looking it up gives null just as a core function would.
const char* const multitexture[] = {"glMultiTexCoord2fARB",
                                    "glMultiTexCoord2fvARB",
                                    "glMultiTexCoord4fARB",
                                    "glMultiTexCoord4fvARB",
                                    "glActiveTextureARB",
                                    "glClientActiveTextureARB",
                                    nullptr};
const char* const textureCompression[] = {"glCompressedTexImage2DARB", "glCompressedTexSubImage2DARB",
                                          "glGetCompressedTexImageARB", nullptr};
const char* const registerCombiners[] = {
    "glCombinerParameterfvNV", "glCombinerParameterivNV", "glCombinerParameterfNV", "glCombinerParameteriNV",
    "glCombinerInputNV",       "glCombinerOutputNV",      "glFinalCombinerInputNV", nullptr};
const char* const stencilTwoSide[] = {"glActiveStencilFaceEXT", nullptr};
const char* const separateStencil[] = {"glStencilFuncSeparateATI", "glStencilOpSeparateATI", nullptr};
const char* const fragmentShader[] = {
    "glGenFragmentShadersATI",  "glBindFragmentShaderATI",        "glDeleteFragmentShaderATI",
    "glBeginFragmentShaderATI", "glEndFragmentShaderATI",         "glPassTexCoordATI",
    "glSampleMapATI",           "glColorFragmentOp1ATI",          "glColorFragmentOp2ATI",
    "glColorFragmentOp3ATI",    "glAlphaFragmentOp1ATI",          "glAlphaFragmentOp2ATI",
    "glAlphaFragmentOp3ATI",    "glSetFragmentShaderConstantATI", nullptr};
const char* const bufferObjects[] = {
    "glBindBufferARB",  "glDeleteBuffersARB",        "glGenBuffersARB",        "glIsBufferARB",
    "glBufferDataARB",  "glBufferSubDataARB",        "glGetBufferSubDataARB",  "glMapBufferARB",
    "glUnmapBufferARB", "glGetBufferParameterivARB", "glGetBufferPointervARB", nullptr};
// GL_ARB_fragment_program shares the program calls, such as glBindProgramARB, but the table files
// them under GL_ARB_vertex_program alone. A context with only the fragment extension would
// therefore not count as providing them.
const char* const programs[] = {"glVertexAttribPointerARB",
                                "glEnableVertexAttribArrayARB",
                                "glDisableVertexAttribArrayARB",
                                "glVertexAttrib3fvARB",
                                "glVertexAttrib4fvARB",
                                "glGetProgramivARB",
                                "glProgramStringARB",
                                "glBindProgramARB",
                                "glDeleteProgramsARB",
                                "glGenProgramsARB",
                                "glProgramEnvParameter4fARB",
                                "glProgramEnvParameter4fvARB",
                                "glProgramLocalParameter4fARB",
                                "glProgramLocalParameter4fvARB",
                                "glGetVertexAttribPointervARB",
                                nullptr};
const char* const framebufferObjects[] = {"glIsRenderbufferEXT",          "glBindRenderbufferEXT",
                                          "glDeleteRenderbuffersEXT",     "glGenRenderbuffersEXT",
                                          "glRenderbufferStorageEXT",     "glGetRenderbufferParameterivEXT",
                                          "glIsFramebufferEXT",           "glBindFramebufferEXT",
                                          "glDeleteFramebuffersEXT",      "glGenFramebuffersEXT",
                                          "glCheckFramebufferStatusEXT",  "glFramebufferTexture1DEXT",
                                          "glFramebufferTexture2DEXT",    "glFramebufferTexture3DEXT",
                                          "glFramebufferRenderbufferEXT", "glGetFramebufferAttachmentParameterivEXT",
                                          "glGenerateMipmapEXT",          nullptr};

// A new table takes effect only once it has a row here. The first row holding a name decides its
// extension, so a name should stand in one table.
const ExtensionGroup groups[] = {
    {"GL_ARB_multitexture", multitexture},
    {"GL_ARB_texture_compression", textureCompression},
    {"GL_NV_register_combiners", registerCombiners},
    {"GL_EXT_stencil_two_side", stencilTwoSide},
    {"GL_ATI_separate_stencil", separateStencil},
    {"GL_ATI_fragment_shader", fragmentShader},
    {"GL_ARB_vertex_buffer_object", bufferObjects},
    {"GL_ARB_vertex_program", programs},
    {"GL_EXT_framebuffer_object", framebufferObjects},
};

}  // namespace

// Compares exactly, including case and suffix: "glBindBufferARB" gives
// "GL_ARB_vertex_buffer_object", while "glBindBuffer" gives null. The result points to a string
// literal and is never to be freed.
const char* ExtensionOfEntryPoint(const char* name) {
    for (const ExtensionGroup& group : groups)
        for (const char* const* entry = group.entryPoints; *entry; ++entry)
            if (strcmp(*entry, name) == 0) return group.extension;
    return nullptr;
}

bool ListHasWord(const char* list, const char* word) {
    if (!list) return false;
    size_t length = strlen(word);
    // A plain substring search would accept longer names. Looking for "GL_EXT_texture" in
    // "GL_EXT_texture3D GL_EXT_texture", the first hit is followed by '3' and rejected; the search
    // resumes one character on and finds the second, which has a space before it and the end of
    // the string after it. Reading at[-1] is allowed because a hit at the very start is tested
    // first.
    for (const char* at = strstr(list, word); at; at = strstr(at + 1, word))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

bool ContextHasExtension(const char* extension) {
    // With no current context glGetString returns null, and the answer is then false.
    return ListHasWord(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extension);
}
