/*
 * Finds an EGL display that can give a desktop OpenGL context without a window, and keeps that
 * context current. Create offers candidate displays one by one to TryDisplay, which builds
 * display, context and perhaps surface, then lets CheckFeatures judge the result. A step that
 * fails records its reason in `error` and calls Destroy, so the next candidate starts from empty
 * handles.
 */
#include "host/gl/gl_context.h"

#include <EGL/eglext.h>
#include <GL/gl.h>

#include "host/gl/gl_entry_points.h"

namespace {

const char* EglErrorName(EGLint code) {
    switch (code) {
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    default: return "EGL error";
    }
}

}  // namespace

// The display that served a context stays initialised: an EGL display belongs to
// the process, and terminating it unloads the driver while memory the driver
// keeps for the process is still reachable only from inside it.
twGLContext::~twGLContext() { Destroy(false); }

// Does nothing without a display, and resets the handles at the end, so repeated calls are
// harmless.
void twGLContext::Destroy(bool terminateDisplay) {
    if (display == EGL_NO_DISPLAY) return;
    // EGL puts off destroying a context or surface that is still current, so both are released
    // from the thread first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (terminateDisplay) eglTerminate(display);
    display = EGL_NO_DISPLAY;
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
}

// The first candidate that passes wins. `error` keeps the reason of the latest failed attempt,
// even when a later one succeeds, so success must be judged by the return value.
bool twGLContext::Create() {
    // Queried without a display, EGL names its client extensions, or returns null where it cannot;
    // ListHasWord takes null as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));

    if (getPlatformDisplay && ListHasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (TryDisplay(candidate, "surfaceless", false)) return true;
    }
    if (getPlatformDisplay && ListHasWord(clientExtensions, "EGL_EXT_platform_device")) {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        // At most eight devices are asked for, and `count` says how many entries were filled in.
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices && queryDevices(8, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (TryDisplay(candidate, "device", false)) return true;
            }
        }
    }
    if (TryDisplay(eglGetDisplay(EGL_DEFAULT_DISPLAY), "default", true)) return true;
    // Reached with no reason recorded when no candidate gave a display at all, since TryDisplay
    // returns early for those without setting one.
    if (error.empty()) error = "no EGL display is available";
    return false;
}

// `needsSurface` is true for the default display, where the context is made current on a small
// pbuffer; the other platforms run with no surface.
bool twGLContext::TryDisplay(EGLDisplay candidate, const char* platformName, bool needsSurface) {
    Destroy(true);
    if (candidate == EGL_NO_DISPLAY) return false;
    display = candidate;
    auto fail = [&](const char* step) {
        // The message is built before Destroy, whose own EGL calls would replace the error code
        // that eglGetError reports.
        error = std::string(platformName) + " EGL display: " + step + " failed (" + EglErrorName(eglGetError()) + ")";
        Destroy(true);
        return false;
    };
    if (!eglInitialize(display, nullptr, nullptr)) return fail("eglInitialize");
    // EGL creates OpenGL ES contexts unless told otherwise, so this must come before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("eglBindAPI(EGL_OPENGL_API)");

    // A surface type of 0 accepts any config. Leaving the attribute out would make EGL ask for
    // window support, which a display without windows may not have.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       needsSurface ? EGL_PBUFFER_BIT : 0,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config;
    EGLint numConfigs = 0;
    // eglChooseConfig can succeed and still match nothing, hence the separate test of the count.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &numConfigs) || numConfigs == 0)
        return fail("eglChooseConfig");

    // The compatibility profile keeps the older interfaces, among them the single extension string
    // that Extensions and ContextHasExtension read.
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return fail("eglCreateContext");
    if (needsSurface) {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (surface == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface");
    }
    // Without a pbuffer both surfaces are EGL_NO_SURFACE, which works only where EGL supports
    // surfaceless contexts; elsewhere this step fails and the next candidate is tried.
    if (!eglMakeCurrent(display, surface, surface, context)) return fail("eglMakeCurrent");
    platform = platformName;
    return CheckFeatures();
}

// Needs the new context to be current, because the extension list is read from it.
bool twGLContext::CheckFeatures() {
    const char* required[] = {"GL_ARB_vertex_program", "GL_ARB_fragment_program", "GL_EXT_framebuffer_object"};
    for (const char* name : required) {
        if (!ContextHasExtension(name)) {
            // Describe queries the live context, so the message has to be complete before Destroy.
            error = "the OpenGL context (" + Describe() + ") lacks " + name;
            Destroy(true);
            return false;
        }
    }
    return true;
}

std::string twGLContext::Describe() const {
    auto text = [](GLenum name) {
        // glGetString may return null, from which a std::string must not be built.
        const char* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value ? value : "?");
    };
    return text(GL_RENDERER) + ", OpenGL " + text(GL_VERSION);
}

std::string twGLContext::Extensions() const {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions ? extensions : "";
}
