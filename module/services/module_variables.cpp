/*
 * Defines the module's console variables as static objects whose constructors queue them for the
 * host. The order of the definitions is the order of registration.
 */
#include "services/module_variables.h"

// The default is text handed to the host; GetInteger asks the host by name at every call, so no
// value is cached here.
arConsoleVariable st_imageCacheSize("st_imageCacheSize", "512", CVAR_TOOL_INTEGER,
                                    "Image cache size used by mapForge and tilewright");
arConsoleVariable st_imageCacheVidMemSize("st_imageCacheVidMemSize", "256", CVAR_TOOL_INTEGER,
                                          "Video memory cache size used by mapForge and tilewright");
arConsoleVariable st_maxImageSize("st_maxImageSize", "2048", CVAR_TOOL_INTEGER,
                                  "Max size of a texture in video memory");
// Declared so that the host knows it; the module does not read it.
arConsoleVariable r_logFile("r_logFile", "0", CVAR_TOOL_INTEGER, "number of frames to emit GL logs");
arConsoleVariable st_leaveOutIdlePasses(
    "st_leaveOutIdlePasses", "1", CVAR_TOOL_INTEGER,
    "Leave out the painting passes that change no output byte (0 draws every pass)");
