#include "scheduleforms.h"
#include "options.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace adamopt::app {

const std::string scheduleForms =
    "constant, step:N,GAMMA, exponential:GAMMA, cosine:TMAX[,MIN], linear:START,END,N,\n"
    "    multistep:M1[,M2...],GAMMA, constant:FACTOR,N, polynomial:N[,POWER], multiplicative:FACTOR,\n"
    "    restarts:T0[,TMULT[,MIN]], cyclic:MAX,UP[,DOWN[,triangular|triangular2|exp_range[,GAMMA]]],\n"
    "    onecycle:N[,PCT[,cos|linear[,DIV[,FINAL]]]],\n"
    "    plateau[:FACTOR[,PATIENCE[,THRESHOLD[,rel|abs[,COOLDOWN[,MIN[,EPS]]]]]]],\n"
    "    sequential:[FORM],M1,[FORM][,M2,[FORM]...], chained:[FORM][,[FORM]...]\n"
    "    (N, TMAX, T0, TMULT, UP and each milestone M whole numbers from 1, DOWN, PATIENCE and COOLDOWN\n"
    "    from 0, multistep's M non-decreasing, sequential's increasing; GAMMA, POWER, DIV, FINAL and\n"
    "    multiplicative's FACTOR above 0, MIN, MAX, THRESHOLD and EPS 0 or more; 0 < START <= 1,\n"
    "    0 <= END <= 1, 0 < FACTOR <= 1 (constant), 0 <= FACTOR < 1 (plateau), 0 < GAMMA <= 1\n"
    "    (exp_range alone), 0 <= PCT <= 1 with PCT * N not 1; a composite's FORMs not constant,\n"
    "    plateau or onecycle, a sequential's not composite, nested at most 8 deep)";

namespace {

// One argument of a form: a number, a word or a bracketed form.
struct Argument {
    std::string text;
    bool number = false;
    double value = 0.0;
};

// rest's arguments, split at the commas outside brackets; std::invalid_argument
// for unbalanced brackets or an empty argument.
std::vector<Argument> argumentsOf(const std::string& rest)
{
    std::vector<Argument> arguments;
    int depth = 0;
    std::string text;
    const auto close = [&]() {
        if (text.empty()) {
            throw std::invalid_argument("an empty argument");
        }
        Argument a;
        a.text = text;
        a.number = parseNumber(text.c_str(), a.value);
        arguments.push_back(a);
        text.clear();
    };
    for (const char c : rest) {
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (depth < 0) {
            throw std::invalid_argument("a ] without its [");
        }
        if (c == ',' && depth == 0) {
            close();
        } else {
            text += c;
        }
    }
    if (depth != 0) {
        throw std::invalid_argument("a [ without its ]");
    }
    close();
    return arguments;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double numberAt(const std::vector<Argument>& a, std::size_t i, double otherwise)
{
    if (i >= a.size()) {
        return otherwise;
    }
    if (!a[i].number) {
        throw std::invalid_argument("not a number");
    }
    return a[i].value;
}

// A whole number from from that a long holds, as a count.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
long countAt(const std::vector<Argument>& a, std::size_t i, double from, double otherwise = -1.0)
{
    const double v = numberAt(a, i, otherwise);
    if (!(v >= from && v <= 2147483647.0 && std::floor(v) == v)) {
        throw std::invalid_argument("not a whole number in range");
    }
    return static_cast<long>(v);
}

// The word at i, one of the two or three given (its index), or the first.
std::size_t wordAt(const std::vector<Argument>& a, std::size_t i, const std::vector<const char*>& words)
{
    if (i >= a.size()) {
        return 0;
    }
    for (std::size_t k = 0; k < words.size(); k++) {
        if (a[i].text == words[k]) {
            return k;
        }
    }
    throw std::invalid_argument("not a word of the form");
}

// At most n arguments, at least least.
void takes(const std::vector<Argument>& a, std::size_t least, std::size_t most)
{
    if (a.size() < least || a.size() > most) {
        throw std::invalid_argument("too few or too many numbers");
    }
}

// A part of a composite: a form in brackets.
Schedule partOf(const Argument& a, Maths maths)
{
    if (a.text.size() < 2 || a.text.front() != '[' || a.text.back() != ']') {
        throw std::invalid_argument("not a form in brackets");
    }
    return scheduleFrom(a.text.substr(1, a.text.size() - 2), maths);
}

Schedule composite(const std::string& kind, const std::vector<Argument>& a, Maths maths)
{
    std::vector<Schedule> parts;
    std::vector<long> milestones;
    for (std::size_t i = 0; i < a.size(); i++) {
        // A sequential's parts and milestones alternate.
        if (kind == "sequential" && i % 2 == 1) {
            milestones.push_back(countAt(a, i, 1.0));
        } else {
            parts.push_back(partOf(a[i], maths));
        }
    }
    return kind == "sequential" ? Schedule::sequential(parts, milestones) : Schedule::chained(parts);
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Schedule formOf(const std::string& kind, const std::vector<Argument>& a, Maths maths)
{
    if (kind == "step") {
        takes(a, 2, 2);
        return Schedule::step(countAt(a, 0, 1.0), numberAt(a, 1, 0.0));
    }
    if (kind == "exponential") {
        takes(a, 1, 1);
        return Schedule::exponential(numberAt(a, 0, 0.0));
    }
    if (kind == "cosine") {
        takes(a, 1, 2);
        return Schedule::cosine(countAt(a, 0, 1.0), numberAt(a, 1, 0.0), maths);
    }
    if (kind == "linear") {
        takes(a, 3, 3);
        return Schedule::linear(numberAt(a, 0, 0.0), numberAt(a, 1, 0.0), countAt(a, 2, 1.0));
    }
    if (kind == "multistep") {
        takes(a, 2, a.size());
        std::vector<long> milestones;
        for (std::size_t i = 0; i + 1 < a.size(); i++) {
            milestones.push_back(countAt(a, i, 1.0));
        }
        return Schedule::multiStep(milestones, numberAt(a, a.size() - 1, 0.0), maths);
    }
    if (kind == "constant") {
        takes(a, 2, 2);
        return Schedule::constantFactor(numberAt(a, 0, 0.0), countAt(a, 1, 1.0));
    }
    if (kind == "polynomial") {
        takes(a, 1, 2);
        return Schedule::polynomial(countAt(a, 0, 1.0), numberAt(a, 1, 1.0), maths);
    }
    if (kind == "multiplicative") {
        takes(a, 1, 1);
        return Schedule::multiplicative(numberAt(a, 0, 0.0));
    }
    if (kind == "restarts") {
        takes(a, 1, 3);
        return Schedule::restarts(countAt(a, 0, 1.0), countAt(a, 1, 1.0, 1.0), numberAt(a, 2, 0.0), maths);
    }
    if (kind == "cyclic") {
        takes(a, 2, 5);
        const long up = countAt(a, 1, 1.0);
        const auto mode =
            static_cast<Schedule::Cycle>(wordAt(a, 3, {"triangular", "triangular2", "exp_range"}));
        if (a.size() == 5 && mode != Schedule::Cycle::ExpRange) {
            throw std::invalid_argument("GAMMA is exp_range's");
        }
        return Schedule::cyclic(numberAt(a, 0, 0.0), up, countAt(a, 2, 0.0, static_cast<double>(up)), mode,
                                numberAt(a, 4, 1.0), maths);
    }
    if (kind == "onecycle") {
        takes(a, 1, 5);
        return Schedule::oneCycle(countAt(a, 0, 1.0), numberAt(a, 1, 0.3),
                                  wordAt(a, 2, {"cos", "linear"}) == 0, numberAt(a, 3, 25.0),
                                  numberAt(a, 4, 1e4), maths);
    }
    if (kind == "plateau") {
        takes(a, 0, 7);
        return Schedule::plateau(numberAt(a, 0, 0.1), countAt(a, 1, 0.0, 10.0), numberAt(a, 2, 1e-4),
                                 wordAt(a, 3, {"rel", "abs"}) == 0, countAt(a, 4, 0.0, 0.0),
                                 numberAt(a, 5, 0.0), numberAt(a, 6, 1e-8));
    }
    if (kind == "sequential" || kind == "chained") {
        return composite(kind, a, maths);
    }
    throw std::invalid_argument("no such schedule");
}

} // namespace

Schedule scheduleFrom(const std::string& text, Maths maths)
{
    // Parts within parts at most 8 deep, so that a text of any length is
    // read in bounded depth.
    int depth = 0;
    for (const char c : text) {
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (depth > 8) {
            throw std::invalid_argument("parts nested more than 8 deep");
        }
    }
    if (text == "constant") {
        return {};
    }
    if (text == "plateau") {
        return formOf(text, {}, maths);
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        throw std::invalid_argument("no schedule");
    }
    return formOf(text.substr(0, colon), argumentsOf(text.substr(colon + 1)), maths);
}

} // namespace adamopt::app
