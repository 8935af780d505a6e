#include "lowestvaluekeeper.h"
#include "detail/exactness.h"

#include <cmath>
#include <utility>

namespace adamopt {

LowestValueKeeper::LowestValueKeeper(Method::Observer nextObserver)
    : record(std::make_shared<Record>()), next(std::move(nextObserver))
{
}

Method::Observer LowestValueKeeper::observer() const
{
    return [record = record, next = next](int iteration, double value, const std::vector<double>& point) {
        if (iteration == 1) {
            *record = Record{};
        }
        // A NaN is never less than anything, and nothing is less than the
        // empty record's NaN: the first number is taken by its own test.
        if (!std::isnan(value) && (record->iteration == 0 || value < record->value)) {
            record->value = value;
            record->point = point;
            record->iteration = iteration;
        }
        return next ? next(iteration, value, point) : true;
    };
}

bool LowestValueKeeper::found() const
{
    return record->iteration != 0;
}

double LowestValueKeeper::getValue() const
{
    return record->value;
}

std::vector<double> LowestValueKeeper::getPoint() const
{
    return record->point;
}

int LowestValueKeeper::getIteration() const
{
    return record->iteration;
}

void LowestValueKeeper::reset()
{
    *record = Record{};
}

} // namespace adamopt
