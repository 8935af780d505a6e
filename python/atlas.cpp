// adamopt.atlas(): the atlas tool's map (app/atlas.h) as a numpy structured
// array, the data of its .npy file byte for byte.
//
//   atlas(method="adam", problem=None, *, x, y, size=(256, 256),
//         limit=1000, function=None, box=None, start=None, maths="system",
//         tolerance=0.001, schedule=None, noise=0.0, seed=0, threads=0,
//         client=None, tile=4096, progress=None, lanes="auto", **parameters)
//         -> numpy.ndarray
//   open_atlas(path) -> xarray.Dataset
//
// x and y are (NAME, FROM, TO) or (NAME, FROM, TO, "log"). Without a client
// the map is computed here on `threads` threads (0: all cores), without the
// GIL, while this thread looks for signals ten times a second: Ctrl-C stops
// the threads' runs at their next iteration and raises KeyboardInterrupt.
// progress (None: when standard error is a terminal) shows the pixels done
// with tqdm where it is installed, else as a line on standard error. With a
// dask.distributed client it is cut into blocks of about `tile` pixels (as
// wide as the map, or `tile` wide when the map is wider), one task a block
// (an adamopt._adamopt._AtlasTile, which pickles by name: each worker
// computes it with its own adamopt), and the blocks are put in their places:
// every pixel is a pure function of the arguments and its place, so the
// bytes cannot depend on which worker ran which tile, as long as every
// worker computes with the same maths (maths="portable" on a cluster of
// different machines). A problem of any dimension (userproblem.h) is
// computed here, not on a client: on one thread if it is Python code. A
// NetworkProblem on the generator's data with atlas()'s maths goes to a
// client as its options (--network), which each worker builds again.
#include "atlas.h"

#include "arguments.h"
#include "userproblem.h"

#include <app/atlas.h>

#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace py = pybind11;
using adamopt::app::Atlas;
using adamopt::app::AtlasAxis;
using adamopt::app::MapSize;

namespace {

// "NAME:FROM:TO[:log]" from a Python tuple.
std::string axisText(const py::tuple& axis, const char* which, const py::kwargs& parameters)
{
    if (axis.size() != 3 && axis.size() != 4) {
        throw py::value_error(std::string(which) + " takes (NAME, FROM, TO) or (NAME, FROM, TO, \"log\")");
    }
    std::string name = axis[0].cast<std::string>();
    // A parameter's _ is the option's -; a constant of let= keeps its name.
    const bool constant = parameters.contains("let") && py::isinstance<py::dict>(parameters["let"]) &&
                          parameters["let"].cast<py::dict>().contains(axis[0]);
    if (!constant) {
        std::replace(name.begin(), name.end(), '_', '-');
    }
    std::string text = name + ":" + adamopt::app::hexFloat(axis[1].cast<double>()) + ":" +
                       adamopt::app::hexFloat(axis[2].cast<double>());
    if (axis.size() == 4) {
        const std::string scale = axis[3].cast<std::string>();
        if (scale != "log") {
            throw py::value_error(std::string(which) + "'s fourth item is \"log\", not \"" + scale + "\"");
        }
        text += ":log";
    }
    return text;
}

// The checked atlas of this run, axes and size, on the user's problem
// if there is one; ValueError if refused.
Atlas checkedAtlas(const adamopt::app::RunDescription& run, const std::string& x, const std::string& y,
                   MapSize size, const adamopt::python::UserProblem* user = nullptr)
{
    AtlasAxis xAxis;
    AtlasAxis yAxis;
    std::string why;
    if (!adamopt::app::readAxis(x, xAxis, why) || !adamopt::app::readAxis(y, yAxis, why)) {
        throw py::value_error(why);
    }
    Atlas atlas = Atlas::ofRun(run, xAxis, yAxis, size);
    if (user != nullptr) {
        const std::shared_ptr<adamopt::Problem> one = user->problem;
        atlas.setProblem(
            user->perThread ? user->perThread : [one] { return one; }, user->start);
    }
    why = atlas.check();
    if (!why.empty()) {
        throw py::value_error(why);
    }
    return atlas;
}

// The records of a block, as the .npy file holds them, a row of the block
// after another: the task of one tile.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
py::bytes atlasBlock(const std::vector<std::string>& options, const std::string& x, const std::string& y,
                     const std::pair<int, int>& size, const adamopt::app::Tile& tile, int threads, int lanes)
{
    // The run's words, as atlas() wrote them (optionWords), read back.
    adamopt::app::Options read("atlas", true);
    const std::string refused = read.takeAll(options);
    if (!refused.empty() || !read.check()) {
        throw py::value_error(refused.empty() ? read.reason() : refused);
    }
    Atlas atlas = checkedAtlas(read.description(), x, y, {size.first, size.second});
    atlas.setLanes(lanes);
    std::string records;
    {
        const py::gil_scoped_release free;
        records = adamopt::app::npyRecords(atlas.block(tile, threads));
    }
    return {records};
}

// Shows the pixels done: tqdm's bar, or a line on standard error.
class Shown {
public:
    Shown(long pixels, const py::object& wanted) : total(pixels)
    {
        const py::module_ sys = py::module_::import("sys");
        const bool on =
            wanted.is_none() ? sys.attr("stderr").attr("isatty")().cast<bool>() : wanted.cast<bool>();
        if (!on) {
            return;
        }
        try {
            bar = py::module_::import("tqdm").attr("tqdm")(
                py::arg("total") = total, py::arg("unit") = "pixel", py::arg("desc") = "atlas");
        } catch (const py::error_already_set&) {
            stream = sys.attr("stderr");
        }
    }
    void show(long done)
    {
        if (!bar.is_none()) {
            bar.attr("update")(done - shown);
        } else if (!stream.is_none() && done != shown) {
            stream.attr("write")("\ratlas: " + std::to_string(done) + " of " + std::to_string(total) +
                                 " pixels");
            stream.attr("flush")();
        }
        shown = done;
    }
    ~Shown()
    {
        try {
            if (!bar.is_none()) {
                bar.attr("close")();
            } else if (!stream.is_none()) {
                stream.attr("write")("\n");
            }
        } catch (const py::error_already_set&) {
        }
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

private:
    long total;
    long shown = 0;
    py::object bar = py::none();
    py::object stream = py::none();
};

// The whole map's records computed here on threads, the calling thread
// looking for signals (and showing progress) ten times a second; a signal's
// exception (KeyboardInterrupt) stops the runs and is raised.
std::string atlasHere(const Atlas& atlas, MapSize map, int threads, const py::object& progress)
{
    Shown shown(static_cast<long>(map.width) * map.height, progress);
    std::atomic<int> stop{0};
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    long done = 0;
    std::vector<adamopt::app::AtlasPixel> pixels;
    std::exception_ptr failure;
    adamopt::app::MapControl control;
    control.stop = &stop;
    control.progress = [&](long pixelsDone) {
        const std::lock_guard<std::mutex> held(lock);
        done = pixelsDone;
    };
    std::thread worker([&] {
        try {
            pixels = atlas.block({0, 0, map.width, map.height}, threads, control);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> held(lock);
        ended = true;
        changed.notify_all();
    });
    const auto finish = [&] {
        stop = 1;
        const py::gil_scoped_release free;
        worker.join();
    };
    for (bool over = false; !over;) {
        long seen = 0;
        {
            const py::gil_scoped_release free;
            std::unique_lock<std::mutex> held(lock);
            changed.wait_for(held, std::chrono::milliseconds(100), [&ended] { return ended; });
            over = ended;
            seen = done;
        }
        try {
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
            shown.show(seen);
        } catch (...) {
            finish();
            throw;
        }
    }
    finish();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return adamopt::app::npyRecords(pixels);
}

// lanes= as Atlas::setLanes takes it: "auto" 0 (the widest the machine
// runs), "off" 1, or a width of 2, 4 or 8; ValueError otherwise.
int laneWidth(const py::object& lanes)
{
    if (py::isinstance<py::str>(lanes)) {
        const std::string name = lanes.cast<std::string>();
        if (name == "auto" || name == "off") {
            return name == "auto" ? 0 : 1;
        }
    } else if (py::isinstance<py::int_>(lanes) && !py::isinstance<py::bool_>(lanes)) {
        const long width = lanes.cast<long>();
        if (width == 2 || width == 4 || width == 8) {
            return static_cast<int>(width);
        }
    }
    throw py::value_error("lanes takes \"auto\", \"off\", 2, 4 or 8, not " +
                          py::repr(lanes).cast<std::string>());
}

py::object atlas(const std::string& method, const py::object& problem, const py::tuple& x, const py::tuple& y,
                 const std::pair<int, int>& size, long limit, const py::object& function,
                 const py::object& box, const py::object& start, const std::string& maths, double tolerance,
                 const py::object& schedule, double noise, const py::int_& seed, int threads,
                 const py::object& client, long tile, const py::object& progress, const py::object& lanes,
                 const py::kwargs& parameters)
{
    const int width = laneWidth(lanes);
    // A problem object or callables (userproblem.h): computed here, on one
    // thread if it is Python code.
    const auto user = adamopt::python::userProblem(problem, function, box, start);
    if (user && !client.is_none() && !adamopt::python::namedByOptions(*user, maths)) {
        throw py::value_error("client takes a landscape named by its name, or a NetworkProblem of the "
                              "generator's data with atlas()'s maths: a problem object is computed here");
    }
    adamopt::python::RunArguments arguments = adamopt::python::runArguments(
        "atlas()", method, adamopt::python::optionsProblem(problem, user), function, user ? py::none() : box,
        user ? py::none() : start, maths, tolerance, limit, schedule, noise, seed, parameters);
    arguments.run.network = adamopt::python::networkOf(user);
    const adamopt::app::RunDescription& run = adamopt::python::checked(arguments);
    const MapSize map{size.first, size.second};
    if (map.width < 1 || map.height < 1 || map.width > 65536 || map.height > 65536) {
        throw py::value_error("size takes (W, H), two whole numbers from 1 to 65536");
    }
    const std::string xText = axisText(x, "x", parameters);
    const std::string yText = axisText(y, "y", parameters);
    // The run's own values are checked; what remains is the atlas's own, in
    // its words: the axes, and the values at the corner pixels.
    Atlas checked = checkedAtlas(run, xText, yText, map, user ? &*user : nullptr);
    try {
        checked.setLanes(width);
    } catch (const std::invalid_argument&) {
        throw py::value_error("lanes=" + std::to_string(width) +
                              ": this machine's vector unit runs at most " +
                              std::to_string(adamopt::app::lanes::widest()) + " lanes");
    }
    // A width asked for that these runs cannot use: said, as the tool says it.
    const std::string alone = width > 1 ? checked.whyAlone() : std::string();
    if (!alone.empty() &&
        PyErr_WarnEx(PyExc_UserWarning, ("lanes=" + std::to_string(width) + ": " + alone).c_str(), 1) != 0) {
        throw py::error_already_set();
    }
    std::string data;
    if (client.is_none()) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        const int used = user && !user->perThread ? 1 : threads > 0 ? threads : std::max(cores, 1);
        data = atlasHere(checked, map, used, progress);
    } else {
        // Blocks of about tile pixels: whole rows while a row is shorter.
        const int wide = static_cast<int>(std::min<long>(map.width, std::max(tile, 1L)));
        const int high =
            static_cast<int>(std::min<long>(map.height, std::max(1L, std::max(tile, 1L) / wide)));
        const std::vector<adamopt::app::Tile> blocks = adamopt::app::tilesOf(map, wide, high);
        const py::object task = py::module_::import("adamopt._adamopt").attr("_AtlasTile")();
        // Each worker reads the run from its words, every number exact.
        const std::vector<std::string> words = adamopt::app::optionWords(run);
        py::list futures;
        for (const adamopt::app::Tile& b : blocks) {
            futures.append(client.attr("submit")(task, words, xText, yText, size,
                                                 py::make_tuple(b.column, b.row, b.width, b.height), 1, width,
                                                 py::arg("pure") = false));
        }
        constexpr std::size_t record = adamopt::app::npyRecordBytes;
        data.assign(record * static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height),
                    '\0');
        std::size_t k = 0;
        for (const py::handle blockBytes : client.attr("gather")(futures)) {
            const std::string bytes = blockBytes.cast<std::string>();
            const adamopt::app::Tile& b = blocks[k++];
            for (int j = 0; j < b.height; j++) {
                bytes.copy(&data[record * (static_cast<std::size_t>(b.row + j) * map.width + b.column)],
                           record * static_cast<std::size_t>(b.width),
                           record * static_cast<std::size_t>(j) * b.width);
            }
        }
    }
    const std::string file = adamopt::app::npyHeader(map) + data;
    const py::module_ io = py::module_::import("io");
    return py::module_::import("numpy").attr("load")(io.attr("BytesIO")(py::bytes(file)));
}

// A map the atlas tool wrote (FILE and FILE.json beside it) as an xarray
// Dataset: a variable a record field over the two axes, named as the axes
// are and holding the pixels' values as coordinates; the provenance in its
// attributes.
py::object openAtlas(const py::object& path)
{
    const std::string name = py::module_::import("os").attr("fspath")(path).cast<std::string>();
    const py::object records = py::module_::import("numpy").attr("load")(name);
    const py::object text =
        py::module_::import("builtins").attr("open")(name + ".json", "r", py::arg("encoding") = "utf-8");
    const py::object json = text.attr("read")();
    text.attr("close")();
    const py::dict made = py::module_::import("json").attr("loads")(json);
    const py::dict xAxis = made["x"];
    const py::dict yAxis = made["y"];
    const py::slice all{py::none(), py::none(), py::none()};
    const py::tuple dimensions = py::make_tuple(yAxis["name"], xAxis["name"]);
    py::dict coordinates;
    coordinates[xAxis["name"]] = py::make_tuple(xAxis["name"], records[py::str("px")][py::make_tuple(0, all)],
                                                py::dict(py::arg("scale") = xAxis["scale"]));
    coordinates[yAxis["name"]] = py::make_tuple(yAxis["name"], records[py::str("py")][py::make_tuple(all, 0)],
                                                py::dict(py::arg("scale") = yAxis["scale"]));
    py::dict variables;
    for (const char* field : {"outcome", "iterations", "x0", "x1", "value", "trainable", "measure"}) {
        py::dict attributes;
        const std::string named = field;
        if (named == "outcome" || named == "trainable") {
            attributes["flag_values"] = py::make_tuple(0, 1, 2);
            attributes["flag_meanings"] =
                named == "outcome" ? "converged limit diverged" : "divergent trainable undefined";
        }
        variables[field] = py::make_tuple(dimensions, records[py::str(field)], attributes);
    }
    py::dict attributes;
    for (const char* key :
         {"program", "version", "method", "landscape", "limit", "tolerance", "maths", "border"}) {
        attributes[key] = made[key];
    }
    attributes["provenance"] = json;
    return py::module_::import("xarray").attr("Dataset")(variables, py::arg("coords") = coordinates,
                                                         py::arg("attrs") = attributes);
}

} // namespace

void bindAtlas(py::module_& module)
{
    module.def(
        "atlas", &atlas, py::arg("method") = "adam", py::arg("problem") = py::none(), py::kw_only(),
        py::arg("x"), py::arg("y"), py::arg("size") = std::pair<int, int>{256, 256}, py::arg("limit") = 1000,
        py::arg("function") = py::none(), py::arg("box") = py::none(), py::arg("start") = py::none(),
        py::arg("maths") = "system", py::arg("tolerance") = adamopt::app::defaultTolerance(),
        py::arg("schedule") = py::none(), py::arg("noise") = 0.0, py::arg("seed") = 0, py::arg("threads") = 0,
        py::arg("client") = py::none(), py::arg("tile") = 4096, py::arg("progress") = py::none(),
        py::arg("lanes") = "auto",
        "The atlas tool's map of runs over two numbers of a run, as a numpy structured array of shape "
        "(H, W): px, py, outcome (0 converged, 1 limit, 2 diverged), iterations, x0, x1, value, trainable "
        "(0 divergent, 1 trainable, 2 undefined), measure; the "
        "data of atlas --npy byte for byte. With a dask.distributed client, computed in blocks of about "
        "`tile` pixels on its workers. Ctrl-C raises KeyboardInterrupt within a second; progress "
        "(None: on a terminal) shows the pixels done, with tqdm where installed. lanes: \"auto\" (the "
        "widest the machine runs), \"off\", 2, 4 or 8, the vector lanes that run pixels side by side "
        "with maths=\"portable\"; the same bytes at every width.");
    module.def("open_atlas", &openAtlas, py::arg("path"),
               "A map the atlas tool wrote (--npy FILE, with FILE.json beside it) as an xarray Dataset: "
               "outcome, iterations, x0, x1 and value over the two axes, named as the axes are, with the "
               "pixels' values as their coordinates, and what made the map in its attributes "
               "(provenance: the whole JSON text).");
    // A function of the module cannot be pickled (it holds a capsule); an
    // object of this class can, by its class's name, for Dask's workers.
    struct AtlasTile {};
    py::class_<AtlasTile>(
        module, "_AtlasTile",
        "One block of atlas(): called with (options, x, y, size, (column, row, width, height), threads, "
        "lanes), "
        "the records of that block, a row after another from its bottom, as bytes.")
        .def(py::init<>())
        .def("__call__",
             [](const AtlasTile&, const std::vector<std::string>& options, const std::string& x,
                const std::string& y, const std::pair<int, int>& size,
                const std::tuple<int, int, int, int>& block, int threads, int lanes) {
                 const auto [column, row, width, height] = block;
                 return atlasBlock(options, x, y, size, {column, row, width, height}, threads, lanes);
             })
        .def(py::pickle([](const AtlasTile&) { return py::tuple(); },
                        [](const py::tuple&) { return AtlasTile{}; }));
}
