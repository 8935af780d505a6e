// adamopt.atlas(): the atlas tool's map (app/atlas.h) as a numpy structured
// array, the data of its .npy file byte for byte.
//
//   atlas(method="adam", problem="rastrigin", *, x, y, size=(256, 256),
//         limit=1000, function=None, box=None, start=None, maths="system",
//         tolerance=0.001, schedule=None, noise=0.0, seed=0, threads=0,
//         client=None, tile=4096, **parameters) -> numpy.ndarray
//
// x and y are (NAME, FROM, TO) or (NAME, FROM, TO, "log"). Without a client
// the map is computed here on `threads` threads (0: all cores), without the
// GIL. With a dask.distributed client it is cut into tiles of whole rows,
// at least `tile` pixels each, one task a tile (an
// adamopt._adamopt._AtlasTile, which pickles by name: each worker computes
// it with its own adamopt), and the
// tiles are gathered in order:
// every pixel is a pure function of the arguments and its place, so the
// bytes cannot depend on which worker ran which tile, as long as every
// worker computes with the same maths (maths="portable" on a cluster of
// different machines).
#include "atlas.h"

#include "arguments.h"
#include "userproblem.h"

#include <app/atlas.h>

#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace py = pybind11;
using adamopt::app::Atlas;
using adamopt::app::AtlasAxis;
using adamopt::app::MapSize;

namespace {

// "NAME:FROM:TO[:log]" from a Python tuple.
std::string axisText(const py::tuple& axis, const char* which)
{
    if (axis.size() != 3 && axis.size() != 4) {
        throw py::value_error(std::string(which) + " takes (NAME, FROM, TO) or (NAME, FROM, TO, \"log\")");
    }
    std::string name = axis[0].cast<std::string>();
    std::replace(name.begin(), name.end(), '_', '-');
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

// The checked atlas of these options, axes and size, on the user's problem
// if there is one; ValueError if refused.
Atlas checkedAtlas(const std::vector<std::string>& options, const std::string& x, const std::string& y,
                   MapSize size, const adamopt::python::UserProblem* user = nullptr)
{
    AtlasAxis xAxis;
    AtlasAxis yAxis;
    std::string why;
    if (!adamopt::app::readAxis(x, xAxis, why) || !adamopt::app::readAxis(y, yAxis, why)) {
        throw py::value_error(why);
    }
    Atlas atlas(options, xAxis, yAxis, size);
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

// The records of rows first .. first + count − 1, as the .npy file holds
// them: the task of one tile.
py::bytes atlasRows(const std::vector<std::string>& options, const std::string& x, const std::string& y,
                    const std::pair<int, int>& size, int first, int count, int threads,
                    const adamopt::python::UserProblem* user = nullptr)
{
    const Atlas atlas = checkedAtlas(options, x, y, {size.first, size.second}, user);
    std::string records;
    {
        const py::gil_scoped_release free;
        records = adamopt::app::npyRecords(atlas.tile({first, count}, threads));
    }
    return {records};
}

py::object atlas(const std::string& method, const py::object& problem, const py::tuple& x, const py::tuple& y,
                 const std::pair<int, int>& size, long limit, const py::object& function,
                 const py::object& box, const py::object& start, const std::string& maths, double tolerance,
                 const py::object& schedule, double noise, const py::int_& seed, int threads,
                 const py::object& client, long tile, const py::kwargs& parameters)
{
    // A problem object or callables (userproblem.h): computed here, on one
    // thread if it is Python code.
    const auto user = adamopt::python::userProblem(problem, function, box, start);
    if (user && !client.is_none()) {
        throw py::value_error(
            "client takes a landscape named by its name: a problem object is computed here");
    }
    const adamopt::python::RunArguments arguments = adamopt::python::runArguments(
        "atlas()", method, adamopt::python::optionsProblem(problem, user), function, user ? py::none() : box,
        user ? py::none() : start, maths, tolerance, limit, schedule, noise, seed, parameters);
    adamopt::python::parsed("adamopt.atlas", arguments);
    const MapSize map{size.first, size.second};
    if (map.width < 1 || map.height < 1 || map.width > 65536 || map.height > 65536) {
        throw py::value_error("size takes (W, H), two whole numbers from 1 to 65536");
    }
    const std::string xText = axisText(x, "x");
    const std::string yText = axisText(y, "y");
    try {
        checkedAtlas(arguments.options, xText, yText, map, user ? &*user : nullptr);
    } catch (const py::value_error& refused) {
        throw py::value_error(adamopt::python::inPythonWords(refused.what(), arguments));
    }
    std::string data;
    if (client.is_none()) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        const int used = user && !user->perThread ? 1 : threads > 0 ? threads : std::max(cores, 1);
        data = atlasRows(arguments.options, xText, yText, size, 0, map.height, used, user ? &*user : nullptr)
                   .cast<std::string>();
    } else {
        const long rowsPerTile = std::max(1L, (std::max(tile, 1L) + map.width - 1) / map.width);
        const py::object task = py::module_::import("adamopt._adamopt").attr("_AtlasTile")();
        py::list futures;
        for (long first = 0; first < map.height; first += rowsPerTile) {
            const long count = std::min(rowsPerTile, static_cast<long>(map.height) - first);
            futures.append(client.attr("submit")(task, arguments.options, xText, yText, size, first, count, 1,
                                                 py::arg("pure") = false));
        }
        for (const py::handle tileBytes : client.attr("gather")(futures)) {
            data += tileBytes.cast<std::string>();
        }
    }
    const std::string file = adamopt::app::npyHeader(map) + data;
    const py::module_ io = py::module_::import("io");
    return py::module_::import("numpy").attr("load")(io.attr("BytesIO")(py::bytes(file)));
}

} // namespace

void bindAtlas(py::module_& module)
{
    module.def("atlas", &atlas, py::arg("method") = "adam", py::arg("problem") = py::none(), py::kw_only(),
               py::arg("x"), py::arg("y"), py::arg("size") = std::pair<int, int>{256, 256},
               py::arg("limit") = 1000, py::arg("function") = py::none(), py::arg("box") = py::none(),
               py::arg("start") = py::none(), py::arg("maths") = "system",
               py::arg("tolerance") = adamopt::app::defaultTolerance(), py::arg("schedule") = py::none(),
               py::arg("noise") = 0.0, py::arg("seed") = 0, py::arg("threads") = 0,
               py::arg("client") = py::none(), py::arg("tile") = 4096,
               "The atlas tool's map of runs over two numbers of a run, as a numpy structured array of shape "
               "(H, W): px, py, outcome (0 converged, 1 limit, 2 diverged), iterations, x0, x1, value; the "
               "data of atlas --npy byte for byte. With a dask.distributed client, computed in tiles on its "
               "workers.");
    // A function of the module cannot be pickled (it holds a capsule); an
    // object of this class can, by its class's name, for Dask's workers.
    struct AtlasTile {};
    py::class_<AtlasTile>(
        module, "_AtlasTile",
        "One tile of atlas(): called with (options, x, y, size, first, count, threads), the "
        "records of rows first .. first + count - 1, as bytes.")
        .def(py::init<>())
        .def("__call__", [](const AtlasTile&, const std::vector<std::string>& options, const std::string& x,
                            const std::string& y, const std::pair<int, int>& size, int first, int count,
                            int threads) { return atlasRows(options, x, y, size, first, count, threads); })
        .def(py::pickle([](const AtlasTile&) { return py::tuple(); },
                        [](const py::tuple&) { return AtlasTile{}; }));
}
