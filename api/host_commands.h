#pragma once
// Console commands and console variables.
#include "cmd_args.h"

using veCommandFunction = void (*)(const veCmdArgs& args);
using veCompletionFunction = void (*)(const veCmdArgs& args, void (*callback)(const char* match));

// Command flags.
enum {
    CMD_FL_SYSTEM = 0x2,
    CMD_FL_TOOL = 0x20,
    // Stays registered for the life of the tool: a later RemoveCommand of the name leaves it.
    CMD_FL_LASTING = 0x10000,
};

class HostCommandSystem {
public:
    virtual ~HostCommandSystem() = default;
    virtual void AddCommand(const char* name, veCommandFunction handler, int flags, const char* description,
                            veCompletionFunction completion = nullptr) = 0;
    virtual void RemoveCommand(const char* name) = 0;
    // Queues text to run after the current command (mode 2 appends).
    virtual void BufferCommandText(int mode, const char* text) = 0;
};

// A console variable's declaration: the host copies what it needs on Register.
struct veCVar {
    const char* name;
    const char* defaultValue;
    int flags;
    const char* description;
};

class HostCVarSystem {
public:
    virtual ~HostCVarSystem() = default;
    virtual void Register(const veCVar& variable) = 0;
    // The variable's value as an integer; 0 for an unknown name.
    virtual int GetInteger(const char* name) = 0;
};
