// The network's options, which the shared options (options.h) take:
//   --network SPEC    the problem is a NetworkProblem (adamopt/networkproblem.h)
//                     in place of --problem: SPEC is "paper" (the paper's
//                     network: 16 inputs, one hidden layer of 16 tanh units,
//                     272 points, seed 0), an activation's name (tanh, relu,
//                     identity: the paper's network with it), or KEY=VALUE
//                     pairs separated by commas, each key at most once, the
//                     others the paper's: inputs, width, depth, points (whole
//                     numbers), activation, seed (the data's and the initial
//                     weights', 0 to 2^64 − 1)
//   --alpha GROUP=A[,GROUP=A...]   the step size of those coordinate groups
//                     (a network's layers: layer0, layer1, ...), as
//                     torch.optim's parameter groups take an lr each: a
//                     group's own holds over the plain --alpha A (every other
//                     group's), whatever their order, and for a group given
//                     twice the latest holds; each above 0, and refused by a
//                     method without a step size or (L-BFGS) without group
//                     step sizes (Method::setGroupStepSize)
//   --offset GROUP=V[,GROUP=V...]  V added to each coordinate of that group
//                     of the start (x + V, one rounding): the paper's shift of
//                     a layer's initial weights; the latest given holds
// and explore's --write-data FILE, the network's data and start as JSON
// (networkDataJson).
#ifndef ADAMOPT_APP_NETWORKOPTIONS_H
#define ADAMOPT_APP_NETWORKOPTIONS_H

#include "catalogue.h"

#include <adamopt/networkproblem.h>
#include <adamopt/problem.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::app {

// Values given a group each, in the order given.
using GroupValues = std::vector<std::pair<std::string, double>>;

// Whether option is --network or --offset.
bool groupedOption(const std::string& option);

// Reads --network's SPEC into shape; false, with why, if it is not one.
bool readNetwork(const std::string& text, NetworkShape& shape, std::string& why);

// The shape as --network's KEY=VALUE pairs, every key, in the order above.
std::string networkText(const NetworkShape& shape);

// Appends GROUP=V[,GROUP=V...] (finite numbers, decimal or C hex floats) to
// values; false, with why (naming option), if text is not that.
bool readGroupValues(const std::string& option, const std::string& text, GroupValues& values,
                     std::string& why);

// What an atlas axis's NAME says of a coordinate group's number:
// "alpha.layer0" is layer0's step size, "offset.layer1" the shift of
// layer1's start: the option ("--alpha", "--offset") and the group, or two
// empty strings for any other name.
std::pair<std::string, std::string> groupNumber(const std::string& name);

// Why an atlas axis over a coordinate group's number (groupNumber) is
// refused: a group the problem lacks, or a step size for a method without
// --alpha; empty for any other name, or one that is taken.
std::string refusedGroupAxis(const std::string& name, const MethodRow& method,
                             const std::vector<CoordinateGroup>& groups);

// Empty if every group named in values is one of groups, else why not
// (naming option and the groups there are).
std::string unknownGroup(const std::string& option, const GroupValues& values,
                         const std::vector<CoordinateGroup>& groups);

// The latest value given for each of groups (fallback for a group given
// none), one a group in groups' order.
std::vector<double> latestPerGroup(const GroupValues& values, const std::vector<CoordinateGroup>& groups,
                                   double fallback);

// start with each group's latest offset added to its coordinates. Throws
// std::invalid_argument if offsets name a group that groups do not hold.
std::vector<double> withOffsets(std::vector<double> start, const GroupValues& offsets,
                                const std::vector<CoordinateGroup>& groups);

// The usage lines of --network, --alpha GROUP=A and --offset.
std::string networkUsage();

// A new NetworkProblem of that shape, with tanh from that maths library.
std::shared_ptr<Problem> makeNetwork(const NetworkShape& shape, Maths maths);

// --write-data's file: a JSON object (numbers as %.17g, which every JSON
// reader rounds back to the same doubles) with "format" ("adamopt network
// data 1"), the shape's "inputs", "width", "depth", "points",
// "activation", "seed", "maths" ("system" or "portable", the tanh's),
// "weights" (their number), "x" (a list of points, each a list of its
// inputs), "targets" (one a point), "layers" (one object a layer: "name",
// "first" coordinate, "rows", "columns", and "initial": the generator's
// weights, a list of rows) and "start" (the run's start, offsets included,
// a list of every coordinate).
std::string networkDataJson(const NetworkProblem& network, const std::vector<double>& start);

} // namespace adamopt::app

#endif
