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

template <class M>
StateColumn column(const char* name, const char* symbol, const std::vector<double>& (M::*get)() const)
{
    return {name, symbol, true, [get](const Method& m) { return (dynamic_cast<const M&>(m).*get)(); }};
}

// Each method's row, in the file named after it.
MethodRow adamRow();
MethodRow gradientDescentRow();
MethodRow momentumRow();
MethodRow rmspropRow();
MethodRow adagradRow();

} // namespace adamopt::app

#endif
