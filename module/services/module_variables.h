#pragma once
// The module's console variables, registered with the host in this order.
#include "services/ar_console_variable.h"

extern arConsoleVariable st_imageCacheSize;
extern arConsoleVariable st_imageCacheVidMemSize;
extern arConsoleVariable st_maxImageSize;
extern arConsoleVariable r_logFile;
extern arConsoleVariable st_leaveOutIdlePasses;
