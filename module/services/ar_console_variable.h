#pragma once
// arConsoleVariable: a console variable declared by the module as a static object.
// Variables constructed before the host services are bound wait in a list that
// RegisterStaticVariables hands to the host in declaration order; any constructed
// later registers at once.
#include "api/host_commands.h"

// Host flag words of the module's variables.
enum { CVAR_TOOL_INTEGER = 0x1012 };

class arConsoleVariable {
public:
    arConsoleVariable(const char* name, const char* defaultValue, int flags, const char* description);

    const char* GetName() const { return declaration.name; }
    int GetInteger() const;

    static void RegisterStaticVariables();

private:
    veCVar declaration;
    arConsoleVariable* next = nullptr;
};
