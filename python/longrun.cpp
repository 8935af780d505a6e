#include "longrun.h"

#include "arguments.h"
#include "handles.h"

#include <sys/types.h>

#include <stdexcept>
#include <utility>

namespace py = pybind11;

namespace adamopt::python {

namespace {

constexpr std::chrono::milliseconds interval{100};

ssize_t written(void* cookie, const char* data, std::size_t size)
{
    static_cast<StdoutLines*>(cookie)->take(data, size);
    return static_cast<ssize_t>(size);
}

} // namespace

StdoutLines::StdoutLines()
    : stream(fopencookie(this, "w", cookie_io_functions_t{nullptr, written, nullptr, nullptr}))
{
    if (stream == nullptr) {
        throw std::runtime_error("cannot open a stream for the progress lines");
    }
}

StdoutLines::~StdoutLines()
{
    std::fclose(stream);
}

void StdoutLines::flush()
{
    std::fflush(stream);
    if (pending.empty()) {
        return;
    }
    std::string text;
    text.swap(pending);
    const py::object out = py::module_::import("sys").attr("stdout");
    if (!out.is_none()) {
        out.attr("write")(py::str(text));
    }
}

Poll::Poll(const py::object& progress, long iterations, std::string name, StdoutLines* to)
    : next(std::chrono::steady_clock::now() + interval), lines(to), total(iterations), label(std::move(name))
{
    if (progress.is_none() || (py::isinstance<py::bool_>(progress) && !progress.cast<bool>())) {
        return;
    }
    if (!py::isinstance<py::bool_>(progress)) {
        if (PyCallable_Check(progress.ptr()) == 0) {
            throw py::type_error(
                "progress takes True, False, None or a callable(iteration, value, point), not " +
                py::repr(progress).cast<std::string>());
        }
        callable = progress;
        return;
    }
    try {
        bar = py::module_::import("tqdm.auto")
                  .attr("tqdm")(py::arg("total") = total, py::arg("desc") = label, py::arg("unit") = "it");
    } catch (const py::error_already_set& e) {
        if (!e.matches(PyExc_ImportError)) {
            throw;
        }
        text = true;
    }
}

void Poll::act(int iteration, double value, const std::vector<double>& point)
{
    next = std::chrono::steady_clock::now() + interval;
    const py::gil_scoped_acquire python;
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
    if (lines != nullptr) {
        lines->flush();
    }
    show(iteration, value, point);
}

void Poll::show(int iteration, double value, const std::vector<double>& point)
{
    if (!bar.is_none()) {
        bar.attr("n") = iteration;
        bar.attr("refresh")();
    } else if (!callable.is_none()) {
        callable(iteration, value, array(point));
    } else if (text) {
        const py::object err = py::module_::import("sys").attr("stderr");
        if (!err.is_none()) {
            err.attr("write")(py::str("\r" + label + ": " + std::to_string(iteration) + " of " +
                                      std::to_string(total) + " iterations"));
        }
    }
}

void Poll::finish(int iterations, double value, const std::vector<double>& point, const char* reason)
{
    if (lines != nullptr) {
        lines->flush();
    }
    show(iterations, value, point);
    if (!bar.is_none()) {
        bar.attr("set_postfix_str")(reason);
        bar.attr("close")();
    } else if (text) {
        const py::object err = py::module_::import("sys").attr("stderr");
        if (!err.is_none()) {
            err.attr("write")(py::str(std::string(", ") + reason + "\n"));
        }
    }
}

Method::Observer pythonObserver(const py::object& callable)
{
    // Shared, so that copies of the observer inside the run never touch its
    // reference count; released with the GIL.
    const auto held = std::shared_ptr<py::object>(new py::object(callable), [](py::object* o) {
        const py::gil_scoped_acquire python;
        delete o;
    });
    return [held](int iteration, double value, const std::vector<double>& point) {
        const py::gil_scoped_acquire python;
        const py::object answer = (*held)(iteration, value, array(point));
        return answer.is_none() || answer.cast<bool>();
    };
}

namespace {

// Solve(start) with the poll around the observer Python set; the method's
// observer is that one again on every way out.
void solve(Method& m, const py::object& start)
{
    auto* side = pythonSide(m);
    std::vector<double> from;
    if (!start.is_none()) {
        from = realNumbers(start, "Solve(): start", 0);
    }
    Poll poll(py::none(), 0, "", side != nullptr ? side->lines.get() : nullptr);
    if (side != nullptr) {
        const Method::Observer& inner = side->observer;
        m.setObserver([&poll, &inner](int iteration, double value, const std::vector<double>& point) {
            poll(iteration, value, point);
            return !inner || inner(iteration, value, point);
        });
    }
    struct Restore {
        Method& m;
        PythonSide* side;
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;
        ~Restore()
        {
            if (side != nullptr) {
                m.setObserver(side->observer);
            }
        }
    } const restore{m, side};
    try {
        if (start.is_none()) {
            // The start comes from the process's one rand(): such runs keep
            // the GIL, so that two never draw at once.
            m.Solve();
        } else {
            const py::gil_scoped_release free;
            m.Solve(from);
        }
    } catch (...) {
        // The lines printed before the run ended are printed.
        if (side != nullptr) {
            try {
                side->lines->flush();
            } catch (const py::error_already_set&) {
            }
        }
        throw;
    }
    poll.finish(m.getIterations(), m.getBestValue(), m.getBest(), toString(m.getStopReason()));
}

} // namespace

void bindSolve(py::class_<Method>& method)
{
    method
        .def(
            "setObserver",
            [](Method& m, const py::object& callable) {
                if (!callable.is_none() && PyCallable_Check(callable.ptr()) == 0) {
                    throw py::type_error(
                        "setObserver() takes None or a callable(iteration, value, point), not " +
                        py::repr(callable).cast<std::string>());
                }
                Method::Observer observer =
                    callable.is_none() ? Method::Observer() : pythonObserver(callable);
                if (auto* side = pythonSide(m)) {
                    side->observer = observer;
                }
                m.setObserver(std::move(observer));
            },
            py::arg("observer"),
            "None makes Solve silent; a callable(iteration, value, point) is called after each step, and "
            "ends the run by returning False. By default the method prints its progress line on sys.stdout.")
        .def(
            "Solve", &solve, py::arg("start") = py::none(),
            "Runs from start, or from a point drawn in the problem's box with the C library's rand() (such a "
            "run keeps the GIL: give a start to run in parallel). Ctrl-C stops it within a second "
            "(KeyboardInterrupt).");
}

} // namespace adamopt::python
