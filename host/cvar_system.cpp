/*
 * Stores variables by lower-case name, joining two sources that may come in either order:
 * declarations through Register and the user's values through Set. Either one creates the entry if
 * it is new, and the user's value wins over the default.
 */
#include "host/cvar_system.h"

#include <cctype>
#include <cstdlib>

namespace {
std::string Key(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = char(tolower(static_cast<unsigned char>(c)));
    return key;
}
}  // namespace

void twCVarSystem::Register(const veCVar& declaration) {
    Variable& variable = variables[Key(declaration.name)];
    variable.name = declaration.name;
    variable.defaultValue = declaration.defaultValue;
    variable.description = declaration.description;
    variable.flags = declaration.flags;
    variable.registered = true;
    // A value set before registration survives it; otherwise registering again resets the value to
    // the new default.
    if (!variable.setByUser) variable.value = declaration.defaultValue;
}

int twCVarSystem::GetInteger(const char* name) {
    const Variable* variable = Find(name);
    // Base 0 reads the prefix: "0x10" is 16 and "010" is 8. Text without a leading number gives 0,
    // as does an unknown name.
    return variable ? int(strtol(variable->value.c_str(), nullptr, 0)) : 0;
}

void twCVarSystem::Set(const std::string& name, const std::string& value) {
    Variable& variable = variables[Key(name)];
    // Keeps the declared spelling when the user types another case.
    if (variable.name.empty()) variable.name = name;
    variable.value = value;
    variable.setByUser = true;
}

const twCVarSystem::Variable* twCVarSystem::Find(const std::string& name) const {
    auto found = variables.find(Key(name));
    return found == variables.end() ? nullptr : &found->second;
}

// Names that were set but never declared are left out. The order is that of the lower-case keys.
std::vector<const twCVarSystem::Variable*> twCVarSystem::Registered() const {
    std::vector<const Variable*> list;
    for (const auto& [key, variable] : variables)
        if (variable.registered) list.push_back(&variable);
    return list;
}
