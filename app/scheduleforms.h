// The forms --schedule takes (explore, multistart, the atlas, Python's
// schedule= and the page's field): the text of a Schedule (adamopt/schedule.h).
// A form is a name and its numbers after a colon, torch's own arguments in
// torch's order after the optimiser, alpha standing for the lr that torch's
// scheduler takes (CyclicLR's base_lr, OneCycleLR's max_lr); the trailing ones
// may be left out for torch's defaults; a composite's parts are forms in
// square brackets (nested at most 8 deep):
//   constant
//   step:N,GAMMA  exponential:GAMMA  cosine:TMAX[,MIN]  linear:START,END,N
//   multistep:M1[,M2...],GAMMA  constant:FACTOR,N  polynomial:N[,POWER]
//   multiplicative:FACTOR  restarts:T0[,TMULT[,MIN]]
//   cyclic:MAX,UP[,DOWN[,triangular|triangular2|exp_range[,GAMMA]]]
//   onecycle:N[,PCT[,cos|linear[,DIV[,FINAL]]]]
//   plateau[:FACTOR[,PATIENCE[,THRESHOLD[,rel|abs[,COOLDOWN[,MIN[,EPS]]]]]]]
//   sequential:[FORM],M1,[FORM][,M2,[FORM]...]  chained:[FORM][,[FORM]...]
// (torch's defaults: TMULT 1, MIN 0, POWER 1, DOWN UP, triangular, GAMMA 1,
// PCT 0.3, cos, DIV 25, FINAL 10000, FACTOR 0.1, PATIENCE 10, THRESHOLD
// 0.0001, rel, COOLDOWN 0, EPS 1e-8).
#ifndef ADAMOPT_APP_SCHEDULEFORMS_H
#define ADAMOPT_APP_SCHEDULEFORMS_H

#include <adamopt/schedule.h>

#include <string>

namespace adamopt::app {

// The forms and their ranges, as the usage and the refusals say them.
extern const std::string scheduleForms;

// The schedule text names, its cosines and powers from maths;
// std::invalid_argument if it names none.
Schedule scheduleFrom(const std::string& text, Maths maths);

} // namespace adamopt::app

#endif
