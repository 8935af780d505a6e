#include "rundescription.h"
#include "options.h"
#include "scheduleforms.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace adamopt::app {

namespace {

// The latest value given for p, or its default on method.
double valueOf(const RunDescription& run, const MethodRow& method, const Parameter& p)
{
    const auto given = std::find_if(run.parameters.rbegin(), run.parameters.rend(),
                                    [&p](const GivenValue& g) { return g.option == p.option; });
    return given != run.parameters.rend() ? given->value : defaultValue(method, p);
}

Refusal other(std::string words)
{
    Refusal r;
    r.kind = Refusal::Kind::Other;
    r.words = std::move(words);
    return r;
}

// Each parameter with notAbove at most that one, each with excludes 0
// beside that flag.
Refusal ordered(const RunDescription& run, const MethodRow& method)
{
    const auto above = [&run, &method](const Parameter& p) {
        const Parameter* upper = p.notAbove != nullptr ? findParameter(method, p.notAbove) : nullptr;
        return upper != nullptr && valueOf(run, method, p) > valueOf(run, method, *upper);
    };
    const auto beside = [&run, &method](const Parameter& p) {
        const Parameter* flag = p.excludes != nullptr ? findParameter(method, p.excludes) : nullptr;
        return flag != nullptr && valueOf(run, method, p) != 0.0 && valueOf(run, method, *flag) != 0.0;
    };
    const auto excluded = std::find_if(method.parameters.begin(), method.parameters.end(), beside);
    if (excluded != method.parameters.end()) {
        return other(std::string(excluded->option) + " " + formatNumber(valueOf(run, method, *excluded)) +
                     " is refused: it takes 0 with " + excluded->excludes);
    }
    const auto wrong = std::find_if(method.parameters.begin(), method.parameters.end(), above);
    if (wrong != method.parameters.end()) {
        const Parameter& upper = *findParameter(method, wrong->notAbove);
        return other(std::string(wrong->option) + " " + formatNumber(valueOf(run, method, *wrong)) +
                     " is refused: it takes at most " + upper.option + " (" +
                     formatNumber(valueOf(run, method, upper)) + ")");
    }
    return {};
}

} // namespace

std::string formatNumber(double value)
{
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%g", value);
    return buffer.data();
}

Refusal refusal(const RunDescription& run)
{
    const MethodRow* chosen = findMethod(run.method);
    if (chosen == nullptr) {
        return other("unknown method '" + run.method + "'");
    }
    if (!run.function.empty() && run.landscape) {
        return other("--function and --problem exclude each other");
    }
    if (std::string why = refusedNetwork(run); !why.empty()) {
        return other(why);
    }
    if (run.function.empty() && (!run.box.empty() || !run.constants.empty())) {
        return other(run.box.empty() ? "--let goes with --function" : "--box goes with --function");
    }
    if (!run.function.empty()) {
        if (std::string why = refusedFunction(run); !why.empty()) {
            return other(why);
        }
    } else if (run.landscape && findLandscape(*run.landscape) == nullptr) {
        return other("unknown problem '" + *run.landscape + "'");
    }
    const auto& given = run.parameters;
    const auto foreign = std::find_if(given.begin(), given.end(), [chosen](const GivenValue& g) {
        return g.option != "--tolerance" && findParameter(*chosen, g.option) == nullptr;
    });
    Refusal r;
    r.given = static_cast<std::size_t>(foreign - given.begin());
    if (foreign != given.end()) {
        r.kind = Refusal::Kind::NotAParameter;
        return r;
    }
    const auto refused = std::find_if(given.begin(), given.end(), [chosen](const GivenValue& g) {
        const Parameter* p = findParameter(*chosen, g.option);
        return p != nullptr && p->accepts != nullptr && !p->accepts(g.value);
    });
    if (refused != given.end()) {
        r.kind = Refusal::Kind::Refused;
        r.given = static_cast<std::size_t>(refused - given.begin());
        r.rule = std::string("it takes ") + findParameter(*chosen, refused->option)->accepted;
        return r;
    }
    return ordered(run, *chosen);
}

std::string refusalWords(const RunDescription& run, const Refusal& refused,
                         const std::function<std::string(std::size_t)>& said)
{
    switch (refused.kind) {
    case Refusal::Kind::None:
        return {};
    case Refusal::Kind::NotAParameter:
        return refused.option(run) + " is not a parameter of " + run.method;
    case Refusal::Kind::Refused:
        return refused.option(run) + " " + said(refused.given) + " is refused: " + refused.rule;
    case Refusal::Kind::Other:
        break;
    }
    return refused.words;
}

Solver build(const RunDescription& run, std::shared_ptr<Problem> on,
             const std::function<void(std::size_t, double)>& ignored)
{
    Solver solver;
    solver.row = findMethod(run.method);
    const std::string landscape = run.landscape.value_or(landscapeRows().front().name);
    solver.landscape = run.function.empty() && !run.network ? findLandscape(landscape) : nullptr;
    if (on != nullptr) {
        solver.problem = std::move(on);
    } else if (run.network) {
        solver.problem = makeNetwork(*run.network, run.maths);
    } else if (run.function.empty()) {
        solver.problem = solver.landscape->make(run.maths);
    } else {
        solver.problem = typedFunction(run);
    }
    // A typed function built before, for many runs, takes these constants.
    if (auto* function = dynamic_cast<ExpressionProblem*>(solver.problem.get()); function != nullptr) {
        for (const auto& [name, value] : run.constants) {
            function->setConstant(name, value);
        }
    }
    solver.method = solver.row->make(solver.problem.get(), run.maths);
    solver.maths = run.maths;
    solver.print = solver.row->printingTo(stdout);
    Method& m = *solver.method;
    m.setIterationLimit(static_cast<int>(run.limit));
    if (run.schedule) {
        m.setSchedule(*run.schedule);
        solver.scheduled = !run.schedule->isConstant();
    }
    m.setNoise(run.noise);
    m.setSeed(run.seed);
    for (std::size_t k = 0; k < run.parameters.size(); k++) {
        const GivenValue& given = run.parameters[k];
        const Parameter* p = findParameter(*solver.row, given.option);
        double held = 0.0;
        if (p != nullptr) {
            p->set(m, given.value);
            held = p->get(m);
        } else {
            m.setTolerance(given.value);
            held = m.getTolerance();
        }
        if (ignored && held != given.value) {
            ignored(k, held);
        }
    }
    for (const auto& [group, step] : run.steps) {
        m.setGroupStepSize(group,
                           step); // a group's own holds over the plain --alpha, as torch's param groups
    }
    for (const Parameter& p : solver.row->parameters) {
        solver.settings.emplace_back(p.option, p.get(m));
    }
    solver.settings.emplace_back("--tolerance", m.getTolerance());
    solver.settings.emplace_back("--limit", m.getIterationLimit());
    return solver;
}

std::vector<double> plainStart(const RunDescription& run, Problem& problem)
{
    if (!run.start.empty()) {
        return run.start;
    }
    if (const auto* net = dynamic_cast<const NetworkProblem*>(&problem)) {
        return net->getInitialWeights();
    }
    std::srand(100);
    return problem.getSample();
}

std::vector<double> offsetStart(const RunDescription& run, std::vector<double> from, const Problem& problem)
{
    return run.offsets.empty() ? from : withOffsets(std::move(from), run.offsets, problem.getGroups());
}

std::vector<double> startOf(const RunDescription& run, Problem& problem)
{
    return offsetStart(run, plainStart(run, problem), problem);
}

bool definesConstant(const RunDescription& run, const std::string& name)
{
    return std::any_of(run.constants.begin(), run.constants.end(),
                       [&name](const auto& c) { return c.first == name; });
}

void setConstant(Constants& constants, const std::string& name, double value)
{
    const auto given =
        std::find_if(constants.begin(), constants.end(), [&name](const auto& c) { return c.first == name; });
    if (given != constants.end()) {
        given->second = value;
    } else {
        constants.emplace_back(name, value);
    }
}

std::optional<Schedule> readSchedule(const std::string& text, Maths maths, std::string& why)
{
    try {
        return scheduleFrom(text, maths);
    } catch (const std::invalid_argument&) {
        why = "--schedule " + text + " is not one of " + scheduleForms;
    }
    return std::nullopt;
}

namespace {

std::string numbersText(const std::vector<double>& values)
{
    std::string text;
    for (const double v : values) {
        text += (text.empty() ? "" : ",") + hexFloat(v);
    }
    return text;
}

std::string namedText(const std::vector<std::pair<std::string, double>>& values)
{
    std::string text;
    for (const auto& [name, v] : values) {
        text += (text.empty() ? "" : ",") + name + "=" + hexFloat(v);
    }
    return text;
}

// Each parameter given as its option and value, a flag given as its option.
void addParameterWords(const RunDescription& run, std::vector<std::string>& words)
{
    for (const GivenValue& given : run.parameters) {
        const Parameter* p = nullptr;
        for (const MethodRow& row : methodRows()) {
            p = p != nullptr ? p : findParameter(row, given.option);
        }
        if (p == nullptr || !p->flag) {
            words.insert(words.end(), {given.option, hexFloat(given.value)});
        } else if (given.value != 0.0) {
            words.push_back(given.option);
        }
    }
}

} // namespace

std::vector<std::string> optionWords(const RunDescription& run)
{
    std::vector<std::string> words{"--method", run.method,
                                   "--maths",  run.maths == Maths::Portable ? "portable" : "system",
                                   "--limit",  std::to_string(run.limit),
                                   "--noise",  hexFloat(run.noise),
                                   "--seed",   std::to_string(run.seed)};
    const auto add = [&words](bool given, const char* option, const std::string& text) {
        if (given) {
            words.insert(words.end(), {option, text});
        }
    };
    add(run.schedule.has_value(), "--schedule", run.scheduleForm);
    add(run.landscape.has_value(), "--problem", run.landscape.value_or(""));
    add(!run.function.empty(), "--function", run.function);
    add(!run.constants.empty(), "--let", namedText(run.constants));
    add(!run.box.empty(), "--box", numbersText(run.box));
    add(run.network.has_value(), "--network", run.network ? networkText(*run.network) : "");
    add(!run.start.empty(), "--start", numbersText(run.start));
    addParameterWords(run, words);
    add(!run.steps.empty(), "--alpha", namedText(run.steps));
    add(!run.offsets.empty(), "--offset", namedText(run.offsets));
    return words;
}

std::optional<Maths> readMaths(const std::string& name, std::string& why)
{
    if (name != "system" && name != "portable") {
        why = "--maths takes system or portable, not '" + name + "'";
        return std::nullopt;
    }
    return name == "portable" ? Maths::Portable : Maths::System;
}

} // namespace adamopt::app
