// Long runs from Python: what a run does now and then (at most ten times a
// second, the GIL taken only then), so that Ctrl-C stops it within a second
// (KeyboardInterrupt), its progress lines reach sys.stdout (so that
// contextlib.redirect_stdout and Jupyter see them) and a progress bar moves.
#ifndef ADAMOPT_PYTHON_LONGRUN_H
#define ADAMOPT_PYTHON_LONGRUN_H

#include <adamopt/method.h>
#include <app/catalogue.h>

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace adamopt::python {

// A FILE whose text goes to Python's sys.stdout when flushed: the progress
// lines of a method that prints, as C++'s go to the C library's stdout.
class StdoutLines {
public:
    StdoutLines();
    StdoutLines(const StdoutLines&) = delete;
    StdoutLines& operator=(const StdoutLines&) = delete;
    ~StdoutLines();
    std::FILE* file() const { return stream; }
    // With the GIL: what was written since, to sys.stdout (dropped if it is None).
    void flush();

    // Called by the FILE with what it writes.
    void take(const char* data, std::size_t size) { pending.append(data, size); }

private:
    std::string pending;
    std::FILE* stream;
};

// What a method made from Python keeps beside the C++ method, as its
// companion (app/catalogue.h): the observer Python set (by default its
// progress line, through lines) for Solve to wrap.
struct PythonSide final : app::Companion {
    Method::Observer observer;
    std::unique_ptr<StdoutLines> lines = std::make_unique<StdoutLines>();
};

// The companion of a method made from Python, or nullptr.
inline PythonSide* pythonSide(const Method& m)
{
    return dynamic_cast<PythonSide*>(app::companionOf(m));
}

// The poll: called each iteration without the GIL; every 256 iterations it
// reads the clock, and every tenth of a second takes the GIL, raises a
// pending KeyboardInterrupt (as pybind11::error_already_set, which ends the
// run), flushes lines and calls the progress. progress is None, True (a
// tqdm bar where tqdm is installed, else a line on sys.stderr) or a
// callable(iteration, value, point).
class Poll {
public:
    Poll(const pybind11::object& progress, long iterations, std::string name, StdoutLines* to);
    Poll(const Poll&) = delete;
    Poll& operator=(const Poll&) = delete;
    ~Poll() = default;

    void operator()(int iteration, double value, const std::vector<double>& point)
    {
        if ((iteration & 255) == 0 && std::chrono::steady_clock::now() >= next) {
            act(iteration, value, point);
        }
    }

    // With the GIL, once the run has ended (returning or not): the lines
    // flushed, the progress completed with the stop reason.
    void finish(int iterations, double value, const std::vector<double>& point, const char* reason);

private:
    void act(int iteration, double value, const std::vector<double>& point);
    void show(int iteration, double value, const std::vector<double>& point);

    std::chrono::steady_clock::time_point next;
    StdoutLines* lines;
    pybind11::object bar = pybind11::none();      // a tqdm bar, or None
    pybind11::object callable = pybind11::none(); // the progress callable, or None
    bool text = false;                            // a line on sys.stderr
    long total;
    std::string label;
};

// An observer written in Python: called with the iteration, the value and
// the point (an array), as C++'s; False ends the run.
Method::Observer pythonObserver(const pybind11::object& callable);

// Adds setObserver and Solve to Method's class: Solve runs with the poll
// around the observer Python set.
void bindSolve(pybind11::class_<Method>& method);

} // namespace adamopt::python

#endif
