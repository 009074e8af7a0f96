#pragma once
// Terrain models loaded by the host.

class HostModelManager {
public:
    virtual ~HostModelManager() = default;
};
