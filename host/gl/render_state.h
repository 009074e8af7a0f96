#pragma once
// twRenderState: the GL state that the module sets through the host.
#include <cstdint>

#include "api/host_render.h"

class twRenderState : public HostRenderState {
public:
    int GetGLError(bool clear) override;
    void SetState(uint32_t stateWord) override;
    void SetCullMode(int mode) override;
    void SelectTextureUnit(int unit) override;

    // The GL blend factors of a state word's source and destination codes.
    static unsigned SourceFactor(uint32_t stateWord);
    static unsigned DestinationFactor(uint32_t stateWord);
};
