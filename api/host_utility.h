#pragma once
// Image resampling and geometry helpers.

class HostUtilityService {
public:
    virtual ~HostUtilityService() = default;
};
