#pragma once
// Real operating-system limits on this process, and on every command it
// starts, for as long as the object lives: the ways a disk fills up or a
// process runs out of files, made to happen on purpose.
#include <sys/resource.h>

#include <functional>
#include <string>

class twProcessLimit {
public:
    // No file may grow past `bytes`: a write beyond fails as on a full disk
    // ("File too large"), the signal that would end the process ignored.
    static twProcessLimit FileSize(rlim_t bytes);
    // Only `count` more files may be opened ("Too many open files").
    static twProcessLimit MoreOpenFiles(int count);

    ~twProcessLimit();
    twProcessLimit(const twProcessLimit&) = delete;
    twProcessLimit& operator=(const twProcessLimit&) = delete;

private:
    twProcessLimit(int resource, rlim_t soft);

    int resource;
    rlimit saved{};
};

// Everything written to standard error while body runs, through a pipe, which
// no file-size limit touches. For a few kilobytes: nothing reads the pipe
// until body returns.
std::string CaptureStderrThroughPipe(const std::function<void()>& body);
