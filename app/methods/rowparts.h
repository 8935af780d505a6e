// What the rows of the methods' catalogue are made of: a method made on a
// problem (with the maths library where its class takes one), a numeric
// parameter bound to its setter and getter, and a state column bound to its
// getter. Each method's row (app/methods/NAME.cpp) uses these; the list of
// rows is in catalogue.cpp.
#ifndef ADAMOPT_APP_METHODS_ROWPARTS_H
#define ADAMOPT_APP_METHODS_ROWPARTS_H

#include <app/catalogue.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace adamopt::app {

// The words two or more methods share.
inline constexpr const char* stepSize = "step size";
inline constexpr const char* denominatorOffset = "denominator offset";
inline constexpr const char* weightDecay = "weight decay";
inline constexpr const char* zeroOrMore = "0 or more";

template <class M>
std::unique_ptr<Method> makeMethod(Problem* p, Maths maths)
{
    if constexpr (std::is_constructible_v<M, Problem*, Maths>) {
        return std::make_unique<M>(p, maths);
    } else {
        return std::make_unique<M>(p);
    }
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

// Adadelta's ρ, which torch.optim takes from 0 to 1: the Python module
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

template <class M>
StateColumn column(const char* name, const char* symbol, const std::vector<double>& (M::*get)() const)
{
    return {name, symbol, true, [get](const Method& m) { return (dynamic_cast<const M&>(m).*get)(); }};
}

// A column the page's state table shows and explore --trace leaves out.
template <class M>
StateColumn shown(const char* name, const char* symbol, const std::vector<double>& (M::*get)() const)
{
    StateColumn c = column(name, symbol, get);
    c.traced = false;
    return c;
}

// Each method's row, in the file named after it.
MethodRow adamRow();
MethodRow gradientDescentRow();
MethodRow momentumRow();
MethodRow rmspropRow();
MethodRow adagradRow();
MethodRow adamwRow();
MethodRow torchAdamRow();
MethodRow adamaxRow();
MethodRow radamRow();
MethodRow nadamRow();
MethodRow adadeltaRow();
MethodRow rpropRow();
MethodRow asgdRow();
MethodRow lionRow();
MethodRow adamwScheduleFreeRow();
MethodRow sgdScheduleFreeRow();
MethodRow adoptRow();
MethodRow lbfgsRow();

} // namespace adamopt::app

#endif
