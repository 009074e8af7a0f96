/*
 * Counts finished blocks and areas during a pass and turns them into a percentage and an estimate
 * of the time left. Start resets the counters and the clock, and has to come before the other
 * calls. BlockStarted and AreaRendered refresh the status line; BlockFinished prints a log line.
 */
#include "host/progress.h"

#include <cmath>
#include <cstdio>

#include "host/console.h"

void twProgress::Start(int blockCount, int areas) {
    blocks = blockCount;
    // At least 1, so that finished blocks still move the percentage when no areas are given.
    areasPerBlock = areas > 0 ? areas : 1;
    blocksDone = 0;
    areasInBlock = 0;
    start = std::chrono::steady_clock::now();
}

void twProgress::BlockStarted(int x, int y) {
    bx = x;
    by = y;
    areasInBlock = 0;
    ShowStatus();
}

void twProgress::AreaRendered() {
    ++areasInBlock;
    ShowStatus();
}

void twProgress::BlockFinished(int x, int y, bool written, double seconds) {
    ++blocksDone;
    areasInBlock = 0;
    // A finished block counts with all its areas, even if it failed or reported fewer.
    long total = long(blocks) * areasPerBlock, done = long(blocksDone) * areasPerBlock;
    char line[256];
    snprintf(line, sizeof line, "Block %d / %d ( %d, %d ) %s in %.1f seconds, %.0f%% done%s%s\n", blocksDone, blocks,
             x, y, written ? "written" : "FAILED", seconds, total > 0 ? 100.0 * double(done) / double(total) : 100.0,
             done < total ? ", " : "", TimeLeft(Elapsed(), done, total).c_str());
    console.PrintLogLine(line);
}

void twProgress::Stop() { console.ShowStatus(""); }

// Assumes the remaining areas take as long as those done: 30 seconds for 10 of 40 leaves 90, shown
// as "about 1:30 left".
std::string twProgress::TimeLeft(double seconds, long done, long total) {
    if (done <= 0 || done >= total) return "";
    long left = std::lround(seconds / double(done) * double(total - done));
    char text[64];
    // 3725 seconds show as 1:02:05.
    if (left >= 3600)
        snprintf(text, sizeof text, "about %ld:%02ld:%02ld left", left / 3600, left / 60 % 60, left % 60);
    else
        snprintf(text, sizeof text, "about %ld:%02ld left", left / 60, left % 60);
    return text;
}

void twProgress::ShowStatus() {
    if (!console.HasStatusLine()) return;
    // With 3 blocks of 16 areas done and 4 areas into the next, done is 52.
    long total = long(blocks) * areasPerBlock, done = long(blocksDone) * areasPerBlock + areasInBlock;
    std::string left = TimeLeft(Elapsed(), done, total);
    char line[256];
    snprintf(line, sizeof line, "Block %d / %d ( %d, %d )  area %d / %d  %.0f%%%s%s", blocksDone + 1, blocks, bx, by,
             areasInBlock, areasPerBlock, total > 0 ? 100.0 * double(done) / double(total) : 0.0,
             left.empty() ? "" : "  ", left.c_str());
    console.ShowStatus(line);
}

double twProgress::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
