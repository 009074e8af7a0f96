#pragma once
// twRenderState: the GL state that the module sets through the host.
#include "api/host_render.h"

class twRenderState : public HostRenderState {
public:
    int GetGLError(bool clear) override;
};
