/*
 * Records the compile's callbacks and passes them on to the progress display when that is enabled.
 * The record is filled either way. CompileStarted sets the range, each block is then timed from
 * BlockStarted to BlockFinished, and CommandFinished closes the record.
 */
#include "host/compile_report.h"

void twCompileReport::CompileStarted(const char* map, int resolution, int rxStart, int rxEnd, int ryStart, int ryEnd,
                                     int areasPerBlock) {
    record.map = map;
    record.resolution = resolution;
    record.rx[0] = rxStart;
    record.rx[1] = rxEnd;
    record.ry[0] = ryStart;
    record.ry[1] = ryEnd;
    // The ranges are half-open: 0 to 3 by 0 to 2 makes 6 blocks.
    if (showProgress) progress.Start((rxEnd - rxStart) * (ryEnd - ryStart), areasPerBlock);
}

void twCompileReport::BlockStarted(int bx, int by) {
    blockStart = std::chrono::steady_clock::now();
    if (showProgress) progress.BlockStarted(bx, by);
}

void twCompileReport::AreaRendered() {
    if (showProgress) progress.AreaRendered();
}

void twCompileReport::BlockFinished(int bx, int by, bool written) {
    // There is a single start time, so blocks must not overlap.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - blockStart).count();
    record.blocks.push_back({bx, by, written, seconds});
    if (showProgress) progress.BlockFinished(bx, by, written, seconds);
}

void twCompileReport::CommandFinished(bool succeeded, const char* failure) {
    if (showProgress) progress.Stop();
    record.finished = true;
    record.succeeded = succeeded;
    record.failure = failure ? failure : "";
}
