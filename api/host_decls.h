#pragma once
// Declarations: typed, named text blocks read from declaration files.

class HostDeclManager {
public:
    virtual ~HostDeclManager() = default;
};
