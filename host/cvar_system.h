#pragma once
// twCVarSystem: the console variables. A value set before the variable is
// registered (from the command line) survives the registration.
#include <map>
#include <string>
#include <vector>

#include "api/host_commands.h"

class twCVarSystem : public HostCVarSystem {
public:
    struct Variable {
        std::string name;  // as registered or first set
        std::string value;
        std::string defaultValue;
        std::string description;
        int flags = 0;
        bool registered = false;
        bool setByUser = false;
    };

    void Register(const veCVar& variable) override;
    int GetInteger(const char* name) override;

    void Set(const std::string& name, const std::string& value);
    // Null for a name never registered or set.
    const Variable* Find(const std::string& name) const;
    // Every registered variable, by name.
    std::vector<const Variable*> Registered() const;

private:
    std::map<std::string, Variable> variables;  // keyed by lower-case name
};
