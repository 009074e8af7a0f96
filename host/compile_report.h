#pragma once
// twCompileReport: the host's side of the module's compile report. It keeps the
// record of the running tool command (what was compiled, each block's result and
// time, the command's result) for the exit status and the manifest, and drives
// the progress display.
#include <chrono>
#include <string>
#include <vector>

#include "api/host_compile_report.h"
#include "host/progress.h"

struct twBlockRecord {
    int x = 0;
    int y = 0;
    bool written = false;
    double seconds = 0;
};

struct twCompileRecord {
    std::string map;  // empty when no compile started
    int resolution = 0;
    int rx[2] = {0, 0};  // half-open, as clamped
    int ry[2] = {0, 0};
    std::vector<twBlockRecord> blocks;
    bool finished = false;  // the command reported its result
    bool succeeded = false;
    std::string failure;
};

class twCompileReport : public HostCompileReport {
public:
    // showProgress: the host draws progress (the module then drops its area lines).
    twCompileReport(twConsole& console, bool showProgress) : progress(console), showProgress(showProgress) {}

    void CompileStarted(const char* map, int resolution, int rxStart, int rxEnd, int ryStart, int ryEnd,
                        int areasPerBlock) override;
    void BlockStarted(int bx, int by) override;
    void AreaRendered() override;
    void BlockFinished(int bx, int by, bool written) override;
    void CommandFinished(bool succeeded, const char* failure) override;
    bool DrawsProgress() override { return showProgress; }

    // A tool command starts: the record is emptied.
    void BeginCommand() { record = twCompileRecord(); }
    const twCompileRecord& Record() const { return record; }

private:
    twProgress progress;
    bool showProgress;
    twCompileRecord record;
    std::chrono::steady_clock::time_point blockStart;
};
