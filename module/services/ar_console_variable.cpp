/*
 * Queues variables constructed early in a linked list, threaded through the objects themselves,
 * and registers them with the host in one pass.
 */
#include "services/ar_console_variable.h"

#include "services/host_services.h"

namespace {
// Constant initialisation sets these three before any constructor runs, so static variables in
// other files can join the list whatever their order.
arConsoleVariable* firstStatic = nullptr;
arConsoleVariable* lastStatic = nullptr;
bool staticsRegistered = false;
}  // namespace

arConsoleVariable::arConsoleVariable(const char* name, const char* defaultValue, int flags, const char* description)
    : declaration{name, defaultValue, flags, description} {
    if (staticsRegistered) {
        hostCVarSystem->Register(declaration);
        return;
    }
    (lastStatic ? lastStatic->next : firstStatic) = this;
    lastStatic = this;
}

int arConsoleVariable::GetInteger() const { return hostCVarSystem->GetInteger(declaration.name); }

void arConsoleVariable::RegisterStaticVariables() {
    for (arConsoleVariable* variable = firstStatic; variable; variable = variable->next)
        hostCVarSystem->Register(variable->declaration);
    staticsRegistered = true;
}
