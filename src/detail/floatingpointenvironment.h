// DefaultFloatingPointEnvironment: while one lives, the calling thread
// computes in the default floating-point environment (round to nearest, no
// flush-to-zero, no denormals-are-zero, no trap enabled); its destructor
// gives the thread back the environment it had, exception flags included,
// on every way out of the scope, returning or throwing.
//
// Solve holds one for the whole run, so that its bits do not depend on a
// rounding mode, a flush-to-zero bit or a trap that the caller set (or that
// -ffast-math's start-up code set for the whole process). It is an internal
// header of the library, not installed.
#ifndef ADAMOPT_FLOATINGPOINTENVIRONMENT_H
#define ADAMOPT_FLOATINGPOINTENVIRONMENT_H

#include <cfenv>

namespace adamopt {

class DefaultFloatingPointEnvironment {
public:
    DefaultFloatingPointEnvironment()
    {
        std::fegetenv(&caller);
        std::fesetenv(FE_DFL_ENV);
    }
    ~DefaultFloatingPointEnvironment() { std::fesetenv(&caller); }

    DefaultFloatingPointEnvironment(const DefaultFloatingPointEnvironment&) = delete;
    DefaultFloatingPointEnvironment& operator=(const DefaultFloatingPointEnvironment&) = delete;

private:
    std::fenv_t caller{};
};

} // namespace adamopt

#endif
