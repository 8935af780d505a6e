// LowestValueKeeper: keeps the lowest objective value a run has seen, the
// point where it was seen and its iteration, for an embedder who wants the
// best point of a run rather than where it stopped (Method::getBest() is
// the point where it stopped). It works as an observer: observer() gives one
// to pass to Method::setObserver, which records each iteration's value and
// point and then hands the call on to the observer the keeper wraps (the
// method's printingTo, say, so that the progress lines still appear), whose
// word it returns; without one it never stops the run.
//
// The rule, at each iteration's call: a value that is less than the lowest
// so far (the first value that is a number, at first) becomes the lowest,
// with a copy of the point and the iteration number; a NaN never counts; of
// equal values (0 and -0 among them) the earliest is kept. An iteration
// numbered 1 starts a new run's record, so after Solve the keeper holds the
// latest run's lowest. Before any value that is a number: found() is false,
// getValue() NaN, getPoint() empty and getIteration() 0.
//
// The record lives as long as the keeper or any observer() it gave, which
// may therefore outlive the keeper. A keeper and its observers are not for
// use in two threads at once: give each method its own keeper.
#ifndef ADAMOPT_LOWESTVALUEKEEPER_H
#define ADAMOPT_LOWESTVALUEKEEPER_H

#include "method.h"

#include <limits>
#include <memory>
#include <vector>

namespace adamopt {

class LowestValueKeeper {
public:
    // Wraps next, which may be empty (nullptr): then the observer records
    // and returns true.
    explicit LowestValueKeeper(Method::Observer next = nullptr);

    // The observer that records and calls next; each call of observer()
    // gives one more, all writing to this keeper's record.
    Method::Observer observer() const;

    // Whether the latest run has seen a value that is a number.
    bool found() const;
    // The lowest value, a copy of its point, its iteration.
    double getValue() const;
    std::vector<double> getPoint() const;
    int getIteration() const;

    // Empties the record, as before any run.
    void reset();

private:
    struct Record {
        double value = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> point;
        int iteration = 0; // 0: nothing recorded
    };
    std::shared_ptr<Record> record;
    Method::Observer next;
};

} // namespace adamopt

#endif
