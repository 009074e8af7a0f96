#pragma once
// What a compile tells the host while it runs and when it ends, so that the host
// can show progress, list what each block wrote and set its exit status. Entry 28
// of the import table; a host may leave it null (the module then reports to no one).
class HostCompileReport {
public:
    virtual ~HostCompileReport() = default;
    // A compile of map ("maps/demo") at resolution starts on the half-open block
    // range [rxStart, rxEnd) x [ryStart, ryEnd), each block of areasPerBlock areas.
    virtual void CompileStarted(const char* map, int resolution, int rxStart, int rxEnd, int ryStart, int ryEnd,
                                int areasPerBlock) = 0;
    // Block (bx, by), named <map>_d_<bx>_<by>.tga, starts rendering.
    virtual void BlockStarted(int bx, int by) = 0;
    // One more area of the current block is rendered.
    virtual void AreaRendered() = 0;
    // The block's files are complete (written) or were given up.
    virtual void BlockFinished(int bx, int by, bool written) = 0;
    // Once at the end of every "tilewright" command, also one that never started
    // a compile (bad options, help): whether it succeeded, and why not.
    virtual void CommandFinished(bool succeeded, const char* failure) = 0;
    // True when the host draws its own progress: the module then leaves out its
    // per-area "Rendering Surface Tree: Area" lines.
    virtual bool DrawsProgress() = 0;
};
