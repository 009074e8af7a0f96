#pragma once
// twProgress: how far a compile's texture pass has come. On a terminal one status
// line updates in place (block n / N, areas done, percentage, time left); where
// output goes to a log, one line per finished block with its time.
#include <chrono>
#include <string>

class twConsole;

class twProgress {
public:
    explicit twProgress(twConsole& console) : console(console) {}

    // A pass over blocks blocks of areasPerBlock areas each starts.
    void Start(int blocks, int areasPerBlock);
    void BlockStarted(int bx, int by);
    void AreaRendered();
    // The block ended, written or not, after seconds.
    void BlockFinished(int bx, int by, bool written, double seconds);
    // Takes the status line away.
    void Stop();

    // "about 1:05 left" from the seconds spent on done of total areas; "" before the first area.
    static std::string TimeLeft(double seconds, long done, long total);

private:
    void ShowStatus();
    double Elapsed() const;

    twConsole& console;
    int blocks = 0;
    int areasPerBlock = 1;
    int blocksDone = 0;
    int areasInBlock = 0;
    int bx = 0, by = 0;
    std::chrono::steady_clock::time_point start;
};
