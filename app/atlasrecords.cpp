// The atlas's records as files: the .npy file's bytes and the provenance
// beside it (app/atlas.h).
#include "atlas.h"

#include "atlasdimension.h"
#include "catalogue.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace adamopt::app {

namespace {

// An unsigned integer's bytes, little-endian.
template <class Unsigned>
void putLittle(std::string& out, Unsigned bits)
{
    for (std::size_t b = 0; b < sizeof bits; b++) {
        out.push_back(static_cast<char>((bits >> (8 * b)) & 0xffU));
    }
}

void putDouble(std::string& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittle(out, bits);
}

// A finite double as JSON's shortest faithful decimal (17 digits), with its
// C hex float beside it where the bits matter.
std::string number(double value)
{
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

std::string axisObject(const AtlasAxis& axis)
{
    return "{\"name\": " + jsonString(axis.name) + ", \"from\": " + number(axis.from) +
           ", \"to\": " + number(axis.to) + ", \"from_hex\": " + jsonString(hexFloat(axis.from)) +
           ", \"to_hex\": " + jsonString(hexFloat(axis.to)) +
           ", \"scale\": " + jsonString(axis.logarithmic ? "log" : "linear") + "}";
}

// The words as a JSON list.
std::string listOf(const std::vector<std::string>& words)
{
    std::string list;
    for (const std::string& word : words) {
        list += (list.empty() ? "" : ", ") + jsonString(word);
    }
    return "[" + list + "]";
}

// The value of the last --maths among the options as given, or the default.
std::string mathsOf(const std::vector<std::string>& words)
{
    std::string maths = "system";
    for (std::size_t k = 0; k + 1 < words.size(); k++) {
        maths = words[k] == "--maths" ? words[k + 1] : maths;
    }
    return maths;
}

// The settings but those the axes name (each pixel's own px or py) as a
// JSON object.
std::string settingsOf(const Solver& solver, const AtlasAxis& x, const AtlasAxis& y)
{
    std::string settings;
    for (const auto& [option, value] : solver.settings) {
        const std::string name = option.substr(2);
        // The limit and the tolerance have fields of their own.
        const bool axis = name == x.name || name == y.name || name == "limit" || name == "tolerance";
        settings += axis ? "" : (settings.empty() ? "" : ", ") + jsonString(name) + ": " + number(value);
    }
    return "{" + settings + "}";
}

double toleranceOf(const Solver& solver)
{
    double tolerance = 0.0;
    for (const auto& [option, value] : solver.settings) {
        tolerance = option == "--tolerance" ? value : tolerance;
    }
    return tolerance;
}

// The start as JSON's decimals and as hex floats; a coordinate an axis
// names is each pixel's own: null.
std::string startOf(const std::vector<double>& start, const AtlasAxis& x, const AtlasAxis& y)
{
    std::array<std::string, 2> decimal{};
    std::array<std::string, 2> hex{};
    for (std::size_t k = 0; k < 2; k++) {
        const char* name = k == 0 ? "x" : "y";
        const bool axis = x.name == name || y.name == name;
        decimal.at(k) = axis ? "null" : number(start[k]);
        hex.at(k) = axis ? "null" : jsonString(hexFloat(start[k]));
    }
    return "\"start\": [" + decimal[0] + ", " + decimal[1] + "], \"start_hex\": [" + hex[0] + ", " + hex[1] +
           "]";
}

// The typed function's constants as JSON's decimals and as hex floats,
// after the landscape; a constant an axis names is each pixel's own: null.
// Nothing for a function without constants.
std::string constantsOf(const Constants& constants, const AtlasAxis& x, const AtlasAxis& y)
{
    std::string decimal;
    std::string hex;
    for (const auto& [name, value] : constants) {
        const bool axis = x.name == name || y.name == name;
        const std::string key = (decimal.empty() ? "" : ", ") + jsonString(name) + ": ";
        decimal += key + (axis ? "null" : number(value));
        hex += key + (axis ? "null" : jsonString(hexFloat(value)));
    }
    return constants.empty() ? "" : ", \"constants\": {" + decimal + "}, \"constants_hex\": {" + hex + "}";
}

std::string minimaOf(const std::vector<std::array<double, 2>>& minima)
{
    std::string list;
    for (const auto& [a, b] : minima) {
        list += (list.empty() ? "[" : ", [") + number(a) + ", " + number(b) + "]";
    }
    return "[" + list + "]";
}

std::string limitsList(const std::vector<int>& limits)
{
    std::string list;
    for (const int limit : limits) {
        list += (list.empty() ? "" : ", ") + std::to_string(limit);
    }
    return "[" + list + "]";
}

} // namespace

bool basinsOfProvenance(const std::string& json, BasinsOf& basins)
{
    const std::size_t width = json.find("\"box_width\": ");
    const std::size_t minima = json.find("\"known_minima\": [");
    if (width == std::string::npos || minima == std::string::npos) {
        return false;
    }
    BasinsOf read;
    read.boxWidth = std::strtod(json.c_str() + width + 13, nullptr);
    // [[x, y], [x, y], ...]: each pair's two numbers after its bracket and
    // its comma.
    const char* at = json.c_str() + minima + 17;
    while (*at == '[' || (*at == ',' && at[1] == ' ' && at[2] == '[')) {
        at += *at == '[' ? 1 : 3;
        char* end = nullptr;
        const double a = std::strtod(at, &end);
        if (end[0] != ',' || end[1] != ' ') {
            return false;
        }
        const double b = std::strtod(end + 2, &end);
        if (*end != ']') {
            return false;
        }
        read.knownMinima.push_back({a, b});
        at = end + 1;
    }
    basins = read;
    return *at == ']' && std::isfinite(read.boxWidth);
}

std::string Atlas::provenance(const std::string& border, int limit) const
{
    const Solver solver = base.build(false);
    // A typed function's constants follow it.
    const std::string landscape = solver.landscape != nullptr ? jsonString(solver.landscape->name)
                                                              : jsonString("function " + base.function()) +
                                                                    constantsOf(base.constants(), x, y);
    return R"({"program": "adamopt atlas", "version": )" + jsonString(ADAMOPT_VERSION) +
           ",\n \"method\": " + jsonString(solver.row->name) + ", \"landscape\": " + landscape +
           ",\n \"parameters\": " + settingsOf(solver, x, y) + ",\n \"options\": " + listOf(shared) +
           ",\n \"x\": " + axisObject(x) + ",\n \"y\": " + axisObject(y) + ",\n \"size\": [" +
           std::to_string(columns) + ", " + std::to_string(rows) +
           "], \"limit\": " + std::to_string(limit > 0 ? limit : iterationLimit) +
           ", \"limits_below\": " + limitsList(below) + ", \"tolerance\": " + number(toleranceOf(solver)) +
           ",\n " + startOf(start, x, y) + ",\n \"maths\": " + jsonString(mathsOf(shared)) +
           ", \"border\": " + jsonString(border) + ", \"tile_side\": " + std::to_string(tileSide) +
           ", \"loss_floor\": " + number(floor) + ",\n \"box_width\": " + number(widest) +
           ", \"known_minima\": " + minimaOf(minima) +
           ",\n \"outcomes\": [\"converged\", \"limit\", \"diverged\"], \"rows\": \"row 0 at the bottom "
           "(FROM of y)\"}\n";
}

std::string npyHeader(MapSize size)
{
    std::string header =
        "{'descr': [('px', '<f8'), ('py', '<f8'), ('outcome', '|u1'), ('iterations', '<i4'), "
        "('x0', '<f8'), ('x1', '<f8'), ('value', '<f8'), ('trainable', '|u1'), ('measure', '<f8')], "
        "'fortran_order': False, 'shape': (" +
        std::to_string(size.height) + ", " + std::to_string(size.width) + "), }";
    // The magic, the version, the header's length and the header, padded
    // with spaces and ended by a newline: a multiple of 64 bytes.
    const std::size_t unpadded = 10 + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header.push_back('\n');
    std::string out("\x93NUMPY\x01\x00", 8);
    putLittle(out, static_cast<std::uint16_t>(header.size()));
    return out + header;
}

std::string npyRecords(const std::vector<AtlasPixel>& pixels)
{
    std::string out;
    out.reserve(npyRecordBytes * pixels.size());
    for (const AtlasPixel& p : pixels) {
        putDouble(out, p.px);
        putDouble(out, p.py);
        putLittle(out, static_cast<std::uint8_t>(p.outcome));
        putLittle(out, static_cast<std::uint32_t>(p.iterations));
        putDouble(out, p.x0);
        putDouble(out, p.x1);
        putDouble(out, p.value);
        putLittle(out, static_cast<std::uint8_t>(p.trainable));
        putDouble(out, p.measure);
    }
    return out;
}

std::string npyFile(const std::vector<AtlasPixel>& pixels, MapSize size)
{
    return npyHeader(size) + npyRecords(pixels);
}

namespace {

// The value of Bytes little-endian bytes at bytes[at].
template <class Value>
Value little(const std::string& bytes, std::size_t at)
{
    std::uint64_t bits = 0;
    for (std::size_t b = 0; b < sizeof(Value); b++) {
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
    }
    Value value{};
    if constexpr (sizeof(Value) == 8) {
        std::memcpy(&value, &bits, sizeof value);
    } else {
        const auto narrow = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &narrow, sizeof value);
    }
    return value;
}

} // namespace

AtlasPixel npyRecordAt(const std::string& bytes, std::size_t at)
{
    AtlasPixel p;
    p.px = little<double>(bytes, at);
    p.py = little<double>(bytes, at + 8);
    p.outcome = static_cast<Outcome>(static_cast<unsigned char>(bytes[at + 16]));
    p.iterations = little<std::int32_t>(bytes, at + 17);
    p.x0 = little<double>(bytes, at + 21);
    p.x1 = little<double>(bytes, at + 29);
    p.value = little<double>(bytes, at + 37);
    p.trainable = static_cast<Trainable>(static_cast<unsigned char>(bytes[at + 45]));
    p.measure = little<double>(bytes, at + 46);
    return p;
}

bool npyRead(const std::string& bytes, std::vector<AtlasPixel>& pixels, MapSize& size, std::string& why)
{
    // The header is npyHeader's for the size it names, or the file is not
    // one of the atlas's.
    const std::size_t at = bytes.find("'shape': (");
    MapSize read{0, 0};
    if (bytes.size() >= 10 && at != std::string::npos) {
        std::sscanf(bytes.c_str() + at, "'shape': (%d, %d)", &read.height, &read.width);
    }
    const std::string header = read.width > 0 && read.height > 0 ? npyHeader(read) : std::string();
    if (header.empty() || bytes.compare(0, header.size(), header) != 0) {
        why = "not an atlas's .npy file of this version (its header is not the one the atlas writes)";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(read.width) * static_cast<std::size_t>(read.height);
    if (bytes.size() != header.size() + count * npyRecordBytes) {
        why = "the file's records are not " + std::to_string(read.width) + "x" + std::to_string(read.height) +
              " whole ones (a file cut short?)";
        return false;
    }
    pixels.resize(count);
    for (std::size_t k = 0; k < count; k++) {
        pixels[k] = npyRecordAt(bytes, header.size() + k * npyRecordBytes);
    }
    size = read;
    return true;
}

} // namespace adamopt::app
