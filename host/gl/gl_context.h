#pragma once
// twGLContext: a headless desktop OpenGL compatibility context through EGL.
// Tries Mesa's surfaceless platform, then the device platform, then the default
// display with a small pbuffer. The context must offer ARB vertex and fragment
// programs and framebuffer objects.
#include <EGL/egl.h>

#include <string>

class twGLContext {
public:
    twGLContext() = default;
    ~twGLContext();
    twGLContext(const twGLContext&) = delete;
    twGLContext& operator=(const twGLContext&) = delete;

    // Creates the context and makes it current; on failure returns false and
    // leaves the reason in Error().
    [[nodiscard]] bool Create();
    bool IsCurrent() const { return context != EGL_NO_CONTEXT; }
    const std::string& Error() const { return error; }
    // "renderer, version" of the GL in use, and its extension names.
    std::string Describe() const;
    std::string Extensions() const;
    // Which EGL platform served the context.
    const std::string& Platform() const { return platform; }

private:
    [[nodiscard]] bool TryDisplay(EGLDisplay candidate, const char* platformName, bool needsSurface);
    [[nodiscard]] bool CheckFeatures();
    // Releases the context and surface; a failed candidate display is also terminated.
    void Destroy(bool terminateDisplay);

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    std::string platform;
    std::string error;
};
