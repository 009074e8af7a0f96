#pragma once
// GL render state, textures and named framebuffers, owned by the host.

class HostRenderState {
public:
    virtual ~HostRenderState() = default;
    // The pending GL error code (0 when none); clear resets GL's error flag.
    virtual int GetGLError(bool clear) = 0;
};

class HostImageService {
public:
    virtual ~HostImageService() = default;
};

class HostFramebufferManager {
public:
    virtual ~HostFramebufferManager() = default;
};
