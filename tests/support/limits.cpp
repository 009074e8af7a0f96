#include "support/limits.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

twProcessLimit::twProcessLimit(int resource, rlim_t soft) : resource(resource) {
    getrlimit(resource, &saved);
    rlimit limited = saved;
    limited.rlim_cur = soft;
    if (setrlimit(resource, &limited) != 0) throw std::runtime_error("cannot set a process limit");
}

twProcessLimit::~twProcessLimit() { setrlimit(resource, &saved); }

twProcessLimit twProcessLimit::FileSize(rlim_t bytes) {
    // Ignored, the signal stays ignored in the commands started meanwhile.
    signal(SIGXFSZ, SIG_IGN);
    return twProcessLimit(RLIMIT_FSIZE, bytes);
}

twProcessLimit twProcessLimit::MoreOpenFiles(int count) {
    // A new descriptor takes the lowest free number: with none free below
    // this one, the limit leaves exactly `count` more.
    int lowestFree = dup(0);
    close(lowestFree);
    return twProcessLimit(RLIMIT_NOFILE, rlim_t(lowestFree + count));
}

std::string CaptureStderrThroughPipe(const std::function<void()>& body) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
    fflush(stderr);
    int saved = dup(2);
    dup2(ends[1], 2);
    close(ends[1]);
    body();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, size_t(count));
    close(ends[0]);
    return text;
}
