// The atlas tool's progress on standard error.
#ifndef ADAMOPT_TOOLS_ATLASPROGRESS_H
#define ADAMOPT_TOOLS_ATLASPROGRESS_H

#include <unistd.h>

#include <chrono>
#include <cstdio>

// Progress: pixels done, their rate and the time left, on a terminal as a
// line rewritten in place, and with --progress as a line every five
// seconds and at the end.
struct PixelCount {
    long total;
    long kept; // in the tiles an earlier run kept
};

class Progress {
public:
    Progress(PixelCount count, bool asLines)
        : total(count.total), before(count.kept), terminal(isatty(STDERR_FILENO) != 0), lines(asLines)
    {
    }
    void operator()(long done)
    {
        const auto now = std::chrono::steady_clock::now();
        const bool due = now - printed >= std::chrono::seconds(5) || before + done == total;
        if (!(terminal || (lines && due))) {
            return;
        }
        printed = now;
        const double seconds = std::chrono::duration<double>(now - began).count();
        const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
        std::fprintf(stderr, "%s%ld of %ld pixels, %.0f a second, %.0f s left%s",
                     terminal ? "\r" : "atlas: ", before + done, total, rate,
                     rate > 0.0 ? static_cast<double>(total - before - done) / rate : 0.0,
                     terminal ? "   " : "\n");
    }
    ~Progress()
    {
        if (terminal) {
            std::fputc('\n', stderr);
        }
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    long total;
    long before; // pixels of the tiles kept by an earlier run
    bool terminal;
    bool lines;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point printed = began;
};

#endif
