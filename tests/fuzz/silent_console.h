#pragma once
// The host's console with its messages dropped, for fuzz targets: printing
// would only slow the fuzzer.
#include "host/console.h"

class twSilentConsole : public twConsole {
public:
    void Printf(const char*, ...) override {}
    void DPrintf(const char*, ...) override {}
    void Warning(const char*, ...) override {}
    void DWarning(const char*, ...) override {}
};
