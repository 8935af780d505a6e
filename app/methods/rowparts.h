// What the rows of the methods' catalogue are made of: a method made on a
// problem (with the maths library where its class takes one), a numeric
// parameter bound to its setter and getter, and a state column bound to its
// getter. Each method's row (app/methods/NAME.cpp, its function NAMERow())
// uses these; the list of rows is app/CMakeLists.txt's (the build writes
// their declarations and buildMethodRows() from it).
#ifndef ADAMOPT_APP_METHODS_ROWPARTS_H
#define ADAMOPT_APP_METHODS_ROWPARTS_H

#include <app/catalogue.h>

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace adamopt::app {

// The words two or more methods share.
inline constexpr const char* stepSize = "step size";
inline constexpr const char* denominatorOffset = "denominator offset";
inline constexpr const char* weightDecay = "weight decay";
inline constexpr const char* zeroOrMore = "0 or more";

// A method of class M that holds a companion of its maker's caller.
class HoldsCompanion {
public:
    explicit HoldsCompanion(std::unique_ptr<Companion> companion) : held(std::move(companion)) {}
    HoldsCompanion(const HoldsCompanion&) = delete;
    HoldsCompanion& operator=(const HoldsCompanion&) = delete;
    virtual ~HoldsCompanion() = default;
    Companion* companion() const { return held.get(); }
    virtual const std::type_info& madeAs() const = 0;

private:
    std::unique_ptr<Companion> held;
};

// M cannot be final: the method made with a companion is of a class derived
// from it.
template <class M>
struct Accompanied final : M, HoldsCompanion {
    static_assert(!std::is_final_v<M>,
                  "a row's class is derived from to hold a companion: it cannot be final");
    template <class... Args>
    explicit Accompanied(std::unique_ptr<Companion> companion, Args&&... args)
        : M(std::forward<Args>(args)...), HoldsCompanion(std::move(companion))
    {
    }
    const std::type_info& madeAs() const override { return typeid(M); }
};

template <class M, class Made = M>
std::unique_ptr<Method> makeOf(Problem* p, Maths maths, std::unique_ptr<Companion> companion)
{
    if constexpr (std::is_same_v<Made, M>) {
        if constexpr (std::is_constructible_v<M, Problem*, Maths>) {
            return std::make_unique<M>(p, maths);
        } else {
            return std::make_unique<M>(p);
        }
    } else if constexpr (std::is_constructible_v<M, Problem*, Maths>) {
        return std::make_unique<Made>(std::move(companion), p, maths);
    } else {
        return std::make_unique<Made>(std::move(companion), p);
    }
}

// The maker of a row whose class is M: a row's make is makeMethod<M>.
template <class M>
inline constexpr MethodMaker makeMethod{[](Problem* p, Maths maths) { return makeOf<M>(p, maths, nullptr); },
                                        makeOf<M, Accompanied<M>>,
                                        [](const Method& m) { return dynamic_cast<const M*>(&m) != nullptr; },
                                        std::is_constructible_v<M, Problem*, Maths>};

// The page's note on a script whose optimiser takes β₁ᵗ and β₂ᵗ from
// Python's maths library ({torch}: the optimiser's class, "Adam").
inline constexpr const char* torchPowersNote =
    ", and PyTorch's {torch} rounds each operation as adamopt does, but takes its powers β₁ᵗ and β₂ᵗ from "
    "Python's maths library where the page takes the portable maths': the lines are the page's wherever "
    "the two powers are the same double (for β₂ = 0.999, every t up to 2,903), which the page's test "
    "checks, and can differ in the last digits after.";

// p with its Python names: the accessors setNAME and getNAME, and the
// setter's argument (nullptr keeps the rule's, catalogue.h). Two names of
// one parameter, in the order Python writes them: setNAME(ARGUMENT).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
inline Parameter pythonNamed(Parameter p, const char* accessor, const char* argument)
{
    p.accessor = accessor;
    p.argument = argument;
    return p;
}

template <class M>
Parameter number(const char* option, const char* symbol, const char* meaning, void (M::*set)(double),
                 double (M::*get)() const)
{
    return {option,
            symbol,
            meaning,
            false,
            [set](Method& m, double v) { (dynamic_cast<M&>(m).*set)(v); },
            [get](const Method& m) { return (dynamic_cast<const M&>(m).*get)(); }};
}

// A parameter with a rule of its own: the values accepts refuses are a
// usage error that says what it takes (accepted), and the class's setter
// throws for them.
template <class M>
Parameter ruled(const char* option, const char* symbol, const char* meaning, void (M::*set)(double),
                double (M::*get)() const, bool (*accepts)(double), const char* accepted)
{
    Parameter p = number(option, symbol, meaning, set, get);
    p.accepts = accepts;
    p.accepted = accepted;
    return p;
}

// A parameter that takes 0 (off) and every positive value, and refuses
// the rest: a decay λ, say.
template <class M>
Parameter nonNegative(const char* option, const char* symbol, const char* meaning, void (M::*set)(double),
                      double (M::*get)() const)
{
    return ruled(
        option, symbol, meaning, set, get, [](double v) { return v >= 0.0; }, zeroOrMore);
}

// A β, a decay that torch.optim takes from 0 to below 1: explore runs one of
// 1 or more (to show what it does), the Python module refuses it.
template <class M>
Parameter beta(const char* option, const char* symbol, const char* meaning, void (M::*set)(double),
               double (M::*get)() const)
{
    Parameter p = number(option, symbol, meaning, set, get);
    p.torchAccepts = [](double v) { return v < 1.0; };
    p.torchAccepted = "a number below 1, as torch.optim does";
    return p;
}

// A ρ that torch.optim takes from 0 to 1: the Python module
// refuses one above 1, which explore runs.
template <class M>
Parameter rho(const char* option, const char* symbol, const char* meaning, void (M::*set)(double),
              double (M::*get)() const)
{
    Parameter p = number(option, symbol, meaning, set, get);
    p.torchAccepts = [](double v) { return v <= 1.0; };
    p.torchAccepted = "a number of at most 1, as torch.optim does";
    return p;
}

// A flag bound to a setter and getter of bool.
template <class M>
Parameter flag(const char* option, const char* meaning, void (M::*set)(bool), bool (M::*get)() const)
{
    return {option,
            "",
            meaning,
            true,
            [set](Method& m, double on) { (dynamic_cast<M&>(m).*set)(on != 0.0); },
            [get](const Method& m) { return (dynamic_cast<const M&>(m).*get)() ? 1.0 : 0.0; }};
}

// A state column; accessor names its Python getter (getNAME), nullptr the
// rule's (catalogue.h).
template <class M>
StateColumn column(const char* name, const char* symbol, const std::vector<double>& (M::*get)() const,
                   const char* accessor = nullptr)
{
    return {name, symbol, true, [get](const Method& m) { return (dynamic_cast<const M&>(m).*get)(); },
            accessor};
}

// A column the page's state table shows and explore --trace leaves out.
template <class M>
StateColumn shown(const char* name, const char* symbol, const std::vector<double>& (M::*get)() const,
                  const char* accessor = nullptr)
{
    StateColumn c = column(name, symbol, get, accessor);
    c.traced = false;
    return c;
}

// torch's keyword for one parameter, or for a pair that a tuple gives.
inline TorchArgument torchArgument(const char* keyword, const char* option)
{
    return {keyword, {option}};
}
inline TorchArgument torchPair(const char* keyword, const char* first, const char* second)
{
    return {keyword, {first, second}};
}

} // namespace adamopt::app

#endif
