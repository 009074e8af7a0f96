/*
 * Builds a struct of GL function pointers from a single list, so host code calls these functions
 * as members of twGL() and a further member takes just one more line in the list.
 */
#pragma once
// The GL entry points beyond OpenGL 1.1 that the host calls, looked up once
// through EGL. The context check of twGLContext guarantees the extensions.
#include <GL/gl.h>
#include <GL/glext.h>

// Whoever expands the list passes a macro taking a pointer type and a name, and gets one expansion
// per entry with nothing in between. The type has to be the glext.h typedef that belongs to the
// name, because calls through the pointer use its signature.
#define TW_HOST_GL_FUNCTIONS(X)                                          \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                     \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                 \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT)           \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT)   \
    X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)               \
    X(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT)         \
    X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)               \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT) \
    X(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT)                   \
    X(PFNGLGENPROGRAMSARBPROC, glGenProgramsARB)                         \
    X(PFNGLDELETEPROGRAMSARBPROC, glDeleteProgramsARB)                   \
    X(PFNGLBINDPROGRAMARBPROC, glBindProgramARB)                         \
    X(PFNGLPROGRAMSTRINGARBPROC, glProgramStringARB)                     \
    X(PFNGLPROGRAMENVPARAMETER4FVARBPROC, glProgramEnvParameter4fvARB)

struct twGLFunctions {
// Turns an entry into a member, for instance PFNGLBINDPROGRAMARBPROC glBindProgramARB; and is
// undefined after the struct so that it does not reach the including files.
#define TW_DECLARE_GL_FUNCTION(type, name) type name;
    TW_HOST_GL_FUNCTIONS(TW_DECLARE_GL_FUNCTION)
#undef TW_DECLARE_GL_FUNCTION
};

// The table, filled on first use.
const twGLFunctions& twGL();
