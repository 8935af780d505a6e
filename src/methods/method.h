// Method: the loop that every gradient method here shares. A method borrows a
// problem, starts from a random point of its box (or from a given one), and
// repeats: the gradient at the current point, one step of the method's own
// rule, the objective at the new point, a report to the observer (by default
// the method's progress line on standard output), and the stopping test: the
// root mean square of the gradient at the new point below the tolerance
// (0.001 by default) with a value that is a number, or a NaN value or RMS
// gradient, or the iteration limit if one is set, or the observer's word.
// The box only gives the starting point: the iterates are not clamped to it.
// A caller's own loop may instead step the method one iteration at a time
// with gradients of its own (begin, iterate), and save and resume its state
// (getState, setState). A derived method supplies its step and its state.
//
// Floating-point environment: Solve computes in the default one (round to
// nearest, no flush-to-zero, no denormals-are-zero, no trap), whatever the
// calling thread had set or -ffast-math's start-up code set for the process,
// so its bits do not depend on the caller. The problem's functions and the
// observer run inside it, in that default environment. On every way out,
// returning or throwing, the caller's environment is restored as it was,
// exception flags included (those raised during the run are not passed on).
//
// Threads: methods on different problems share no state. Two of them may run
// Solve(start) at once in different threads, each silent or reporting to its
// own stream or observer. Solve() draws its start from the process-wide
// rand() and must not run in two threads at once.
#ifndef ADAMOPT_METHOD_H
#define ADAMOPT_METHOD_H

#include "portablemaths.h"
#include "problem.h"
#include "schedule.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace adamopt {

class Method {
public:
    // Called once per iteration, after the step, with the iteration number
    // (1, 2, ...), the objective value at the new point and that point (by
    // reference, valid during the call). Returning false ends the run after
    // this iteration, without the convergence test.
    using Observer = std::function<bool(int iteration, double value, const std::vector<double>& point)>;

    // Why the latest Solve returned. When several hold at one iteration, the
    // first in this order wins: Observer, Converged or NotANumber (never
    // both), IterationLimit. A run whose latest value is NaN never ends
    // Converged: it ends NotANumber, however small its gradient.
    enum class StopReason {
        NotRun,         // no Solve has returned, or the latest one threw
        Converged,      // the RMS gradient fell below the tolerance, the value a number
        NotANumber,     // the objective value or the RMS gradient was NaN
        IterationLimit, // the iteration limit was reached
        Observer,       // the observer returned false
    };

    virtual ~Method() = default;

    // RMS gradient to stop below, default 0.001; a value that is not
    // positive is ignored; +inf: stop at the first finite one.
    void setTolerance(double r);
    double getTolerance() const;

    // At most n iterations per Solve: Solve returns after iteration n even if
    // the gradient is still above the tolerance. A value that is not
    // positive is ignored. There is no limit by default (getIterationLimit()
    // is then 0).
    void setIterationLimit(int n);
    int getIterationLimit() const;

    // Noisy gradients: each iteration adds sigma * z to each coordinate of
    // the gradient its step uses (getGradient() is that gradient), z from
    // adamopt::noise::normal(seed, iteration, coordinate) (noise.h), so a
    // noisy run is the same bits in any thread and on any machine. The
    // stopping test keeps the true gradient. Sigma 0, the default, adds
    // nothing at all: the plain run, bit for bit. A negative, infinite or NaN
    // sigma throws std::invalid_argument and changes nothing. The seed is 0
    // by default.
    void setNoise(double sigma);
    void setSeed(std::uint64_t seed);
    double getNoise() const;
    std::uint64_t getSeed() const;

    // A schedule for the step size (schedule.h): each Solve starts from the
    // method's alpha and changes it after every iteration as PyTorch's
    // scheduler would; getAlpha() inside an observer call gives the step
    // size of that iteration, and Solve puts alpha back as it was on every
    // way out. The default is constant. A schedule that is not constant on a
    // method without a step size throws std::logic_error.
    void setSchedule(const Schedule& schedule);
    const Schedule& getSchedule() const;
    // The step size the latest iteration used; NaN before the first, and for
    // a method without one.
    double getStepSize() const;

    // A step size per coordinate group (the problem's getGroups(), named
    // blocks of consecutive coordinates), as torch.optim's parameter groups
    // give each its own lr: each iteration steps the coordinates one group at
    // a time, a group with a step size of its own with that one in the
    // method's alpha, any other with the method's alpha; a schedule changes
    // each from its own base, as it changes alpha. setGroupStepSize stores a
    // step size above 0 for the group named name, and a NaN one takes it off
    // (the group follows alpha again); it takes effect from the next
    // iteration. getGroupStepSize gives the group's own step size, or the
    // method's alpha where it has none. Both throw std::logic_error for a
    // method without a step size, std::invalid_argument for a name that is
    // not one of the problem's groups, and setGroupStepSize also for a step
    // size of 0 or less, each before anything changes. A problem without
    // groups, or groups without step sizes of their own, step as one group,
    // bit for bit as before. A method whose state hangs on the step size
    // keeps that state per group (an averaged method's eta, a schedule-free
    // one's lr_max and weight sum), as torch keeps it per parameter or per
    // group. L-BFGS,
    // whose direction and line search are the whole point's, takes none,
    // as torch's LBFGS takes no parameter groups: it throws
    // std::logic_error saying so. The groups' latest step sizes are in the
    // state (getState), one "step_size:NAME" for each group.
    void setGroupStepSize(const std::string& name, double alpha);
    double getGroupStepSize(const std::string& name) const;

    // Replaces the observer; an empty one (nullptr) makes Solve silent. The
    // default is the method's own printingTo(stdout).
    void setObserver(Observer observer);

    // Runs one minimisation with the method's state zeroed from a new random
    // point, drawn with the problem's getSample(); may be called again.
    // Solve(start) starts from start instead and draws nothing; a start whose
    // size is not the problem's dimension, or that holds a NaN or an
    // infinity, throws std::invalid_argument before anything is reported or
    // changed. Both throw std::invalid_argument for a problem of dimension 0
    // (before anything is drawn, reported or changed), std::out_of_range if
    // the problem's gradient has fewer or more components than its dimension
    // (before the step and before that iteration is reported), and
    // std::overflow_error if, without an iteration limit, the iteration
    // counter would pass the largest int. An exception from the observer or the problem propagates;
    // a Solve that throws during the run leaves StopReason::NotRun, and the
    // method stays usable.
    void Solve();
    void Solve(const std::vector<double>& start);

    // Stepping from outside, for a loop of the caller's own (a training loop
    // with its own gradients, as one drives a torch optimiser): begin(start)
    // starts as Solve(start) does, the state zeroed and the iteration count
    // 0, with the same refusals, and computes nothing; each iterate(gradient)
    // is then one iteration of Solve's loop from that gradient at gradientPoint(),
    // the same code: the noise, the L2 decay, the method's step, the point's
    // own scaling, the move and the schedule's step size, so that iterating
    // with the gradients Solve would ask the problem for gives Solve's
    // iterations bit for bit. It asks the problem for nothing, calls no
    // observer and applies no stopping rule or iteration limit
    // (getStopReason() stays NotRun, getBestValue() NaN); getIterations()
    // counts the iterations since begin. The schedule: during an iteration
    // the method's alpha is that iteration's step size, and afterwards the
    // method's own again, as Solve puts it back on every way out; so
    // getAlpha() is always the alpha that was set (setAlpha between
    // iterations changes the schedule's base), getStepSize() the step size
    // the latest iteration used, which the schedule goes on from at the next.
    // iterate throws std::logic_error before any begin or Solve,
    // std::invalid_argument for a gradient whose size is not the run's
    // dimension and std::overflow_error if the count would pass the largest
    // int, each before anything changes. Both compute in the default
    // floating-point environment, as Solve does. After a Solve, iterate goes
    // on from where it stopped.
    // A schedule that reads the objective (plateau) takes iterate(gradient,
    // value), value the objective at point(), where the gradient is taken:
    // the point the latest iteration reached, as Solve steps it on the value
    // there; iterate(gradient) with such a schedule throws
    // std::logic_error after the first iteration, before anything changes.
    void begin(const std::vector<double>& start);
    void iterate(const std::vector<double>& gradient);
    void iterate(const std::vector<double>& gradient, double value);

    // The current point: inside step() the point the step starts from; after
    // begin, an iteration or Solve, the point reached (getBest() is a copy).
    const std::vector<double>& point() const;

    // Where the next iteration's gradient is taken: point() for most methods;
    // a method that evaluates its gradient elsewhere says where (Schedule-Free
    // at its y, while it reports its x). Solve asks the problem for the
    // gradient there, the L2 decay adds lambda times this point, and a loop of
    // the caller's own (begin, iterate) takes its gradients here too.
    const std::vector<double>& gradientPoint() const;

    // A stepped run's whole state, to save and to resume bit for bit: by
    // name, "iteration" (the count), "point", "step_size" (getStepSize(),
    // which a schedule goes on from), for each of the problem's coordinate
    // groups "step_size:NAME" (the step size its latest iteration used),
    // "schedule" for a schedule with a state of its own (Schedule::State,
    // its size) and each vector and scalar of the method's own (listState),
    // each other vector of the run's dimension. The
    // method's parameters (alpha, ...) and the Method's settings (noise,
    // schedule, ...) are not in it: a method that resumes is built and set
    // as the saved one was. setState(getState()) on a method built alike,
    // then iterations, gives what the saved method's iterations give, bit for
    // bit. setState takes the entries in any order; a missing, unknown or
    // repeated name, a scalar where a vector belongs or the other way round,
    // a vector whose size is not the problem's dimension, a schedule's state
    // it cannot reach (Schedule::holds), or an iteration
    // that is not a whole number from 0 to the largest int throws
    // std::invalid_argument naming it, and changes nothing. It leaves the
    // method as begin does (NotRun, no value), ready to iterate.
    struct StateEntry {
        std::string name;
        std::vector<double> values; // a vector's entries, or a scalar's one
        bool scalar = false;
    };
    std::vector<StateEntry> getState() const;
    void setState(const std::vector<StateEntry>& state);

    // A copy of the current point: after Solve, the point where it stopped
    // (not necessarily the lowest seen: for that, an observer of
    // lowestvaluekeeper.h); empty before the first Solve.
    std::vector<double> getBest() const;

    // funmin at getBest() as the latest iteration computed it (the value its
    // progress line shows); NaN before the first iteration.
    double getBestValue() const;

    // How many iterations the latest Solve took; 0 before the first. When
    // stepping (begin, iterate), the count since begin, or the loaded state's.
    int getIterations() const;

    // Why the latest Solve returned; NotRun before the first.
    StopReason getStopReason() const;

    // Solve's stopping tests after iteration iter, once the observer has let
    // the run go on, for the value and the RMS gradient at the new point:
    // Converged, NotANumber or IterationLimit (limit 0: none), in that
    // order, or NotRun where the run goes on. For a loop of lanes that runs
    // Solve's iterations side by side.
    static StopReason stoppingTest(int iter, double value, double rms, double tolerance, int limit);

    // The gradient that the latest step used, and what that step subtracted
    // from each coordinate (x after = x before - step; with a decoupled
    // weight decay, x after = (x before, scaled) - step; a method whose point
    // moves otherwise says in its header what its step holds). Valid inside
    // an observer call and after Solve; zeros before the first iteration.
    const std::vector<double>& getGradient() const;
    const std::vector<double>& getStep() const;

protected:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Asks p for its dimension once.
    Method(Problem* p, Observer defaultObserver);

    // Methods copy and move by their derived type only.
    Method(const Method&) = default;
    Method(Method&&) = default;
    Method& operator=(const Method&) = default;
    Method& operator=(Method&&) = default;

    // The progress line "<name>. ITER=%4d VALUE=%20.10lg" on stream, never
    // stopping the run; a null stream or name throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream, const char* name);

    // The setters' one rule: store a value greater than zero, ignore any
    // other (zero, negative or NaN) without a report.
    static void storeIfPositive(double& parameter, double value);

    // The rule of a decay that 0 turns off: store a value of 0 or more;
    // throw std::invalid_argument naming who for any other (negative, NaN),
    // leaving the parameter as it was.
    static void storeIfNotNegative(double& parameter, double value, const char* who);

    // An L2 weight decay lambda, 0 (none) by default: the gradient each step
    // gets is g + (lambda * x), x the point the gradient was taken at
    // (gradientPoint(): the point before the step but for Schedule-Free's
    // y), where lambda is not 0 (as PyTorch adds it to its parameter's
    // gradient; getGradient() stays g). A method that offers
    // it sets it through setL2Decay, which throws std::invalid_argument
    // naming who for a negative or NaN lambda and keeps the old one.
    void setL2Decay(double lambda, const char* who);
    double getL2Decay() const;

    // x rounded to single precision (to nearest, ties to even), as PyTorch
    // holds a number in a float32 tensor (its default type), for the
    // methods whose state PyTorch keeps so.
    static double single(double x);

    // The pow of that maths library, for the methods whose step calls it
    // (bias corrections): std::pow, or adamopt::portable::pow.
    using Power = double (*)(double, double);
    static Power powerFrom(Maths maths);

    // The dimension the method was built for (its state's size until a run).
    std::size_t builtDimension() const;

    // Called at the start of every run with the problem's dimension: zero the
    // method's state and size it to n. point() is the run's start by then
    // (empty while the method is built).
    virtual void restart(std::size_t n) = 0;

    // The coordinates from first to end (not included): a coordinate group,
    // or the whole point.
    struct Range {
        std::size_t first;
        std::size_t end;
    };

    // Iteration t (1, 2, ...) over the coordinates of range: from the
    // gradient g (with an L2 decay, g + (lambda * x)), set each entry of step
    // in range to what the method subtracts from that coordinate; the loop
    // then sets x[i] = x[i] - step[i]. (A rule written x = x + d stores
    // step = -d: x - (-d) is x + d, bit for bit.) Called once an iteration
    // for each range, in order, with the method's alpha that range's step
    // size; a method computes what depends on t and alpha alone (bias
    // corrections and the like) once a call, and applies its kernel to each
    // coordinate of the range.
    virtual void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) = 0;

    // What a stepped run's state holds of the method's own, for getState and
    // setState: listState calls the list once for each vector and each scalar
    // that a later iteration reads (or that a getter shows), with its name
    // and the member itself, the same names in the same order every time.
    class StateList {
    public:
        virtual void operator()(const char* name, std::vector<double>& values) = 0;
        virtual void operator()(const char* name, double& value) = 0;

    protected:
        StateList() = default;
        StateList(const StateList&) = default;
        StateList(StateList&&) = default;
        StateList& operator=(const StateList&) = default;
        StateList& operator=(StateList&&) = default;
        ~StateList() = default;
    };
    virtual void listState(StateList& list) = 0;

    // The method's step size (its alpha), for a schedule to change during a
    // run; nullptr (the default) for a method without one.
    virtual double* stepSize();

    // After step over range, before the point moves: a method whose rule
    // also moves the point itself before the step (a decoupled weight
    // decay's scaling, an averaged method's decay, a move along the gradient
    // with the momentum's schedule) does so here for the
    // coordinates of range, with that range's step size, so that the loop's
    // x[i] = x[i] - step[i] starts from the point so moved. By default the
    // point is left as it is.
    virtual void scalePoint(std::vector<double>& x, Range range);

    // Why the method gives coordinate groups no step sizes of their own,
    // in words for setGroupStepSize's std::logic_error; nullptr, the
    // default, for a method that gives them (one with a step size).
    virtual const char* groupStepSizeRefusal() const;

    // How the point moves, after step and scalePoint over every range: by
    // default x[i] = x[i] - step[i]. A method whose point moves otherwise (an
    // average of two sequences, a line search) moves x here itself and says
    // in its header what its step holds.
    virtual void movePoint(std::vector<double>& x, const std::vector<double>& step);

    // The method's own gradient point (gradientPoint()); nullptr, the
    // default, for the current point.
    virtual const std::vector<double>* ownGradientPoint() const;

    // The problem the method was built on, for a method whose step evaluates
    // it on its own (a line search).
    Problem& borrowedProblem() const;

private:
    struct Scheduled; // a schedule's hold on alpha during a run or an iteration

    struct Group {
        CoordinateGroup coordinates;
        std::string entry; // its name in the state, "step_size:NAME"
        double base;       // its own step size; NaN: the method's alpha
        double used;       // the step size its latest iteration used; NaN before the first
    };
    // The problem's groups as they are now, each keeping the step size it
    // used where it is still there.
    void syncGroups();
    // The step size of iteration iter from the base at the first and from
    // the latest one's after it (a schedule's rule, its state stepped for
    // the iteration already; a constant one keeps base).
    double scheduledRate(int iter, double latest, double base) const;
    // Iteration iter's step and scaling over the whole point, or over each
    // group with its own step size where one has one.
    void stepGroups(int iter, const std::vector<double>& gradient);

    void refuseDimensionZero(const char* who) const;
    void checkStart(const std::vector<double>& start, const char* who) const;
    void reset(std::size_t size); // the state zeroed and sized, as a run starts
    // The whole state for getState and setState: Method's entries, count
    // standing for the iteration count, then listState's.
    void listAll(StateList& list, double& count);
    void run(); // the iteration, from current
    // Iteration iter from gradientUsed at the gradient's point: its step
    // size, noise, decay, step, scaling and move.
    // value: the objective at current, which a schedule may read.
    void advance(int iter, const Scheduled& scheduled, double value);
    void iterateFrom(const std::vector<double>& gradient, const double* value);
    bool stops(int iter); // the observer and the stopping tests; sets the reason

    Problem* borrowed;
    std::vector<double> gradientUsed; // the gradient the latest step began from (getGradient)
    std::vector<double> stepTaken;    // what the latest step subtracted
    // The current point (point(); getBest() copies it) and funmin there (getBestValue();
    // NaN until computed): the public names keep "best", which is where a run stopped.
    std::vector<double> current;
    double currentValue = std::numeric_limits<double>::quiet_NaN();
    double rmsTolerance = 0.001;
    Schedule schedule;
    Schedule::State scheduleState; // the schedule's own, shared by the run's step sizes
    double stepSizeUsed = std::numeric_limits<double>::quiet_NaN();
    double noise = 0.0;          // sigma; 0: none
    double l2Lambda = 0.0;       // lambda; 0: none
    std::vector<double> decayed; // g + (lambda * x), the step's gradient with a decay
    std::uint64_t seed = 0;
    // Step sizes of coordinate groups' own, by name.
    std::vector<std::pair<std::string, double>> groupStepSizes;
    std::vector<Group> groups; // the problem's, as the latest run began
    int iterationLimit = 0;    // 0: none
    int iterations = 0;        // of the latest Solve, or since begin
    bool started = false;      // by begin, setState or Solve: iterate may go on
    StopReason stopReason = StopReason::NotRun;
    Observer observer;
};

// The reason's name in words: "not run", "converged", "not a number",
// "iteration limit" or "observer".
const char* toString(Method::StopReason reason);

} // namespace adamopt

#endif
