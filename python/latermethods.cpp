// The classes of NAdam, Adadelta, Rprop and ASGD, as classes.cpp binds the
// others.
#include "arguments.h"
#include "handles.h"

#include <adamopt/adadeltamethod.h>
#include <adamopt/asgdmethod.h>
#include <adamopt/nadammethod.h>
#include <adamopt/rpropmethod.h>

namespace py = pybind11;

namespace adamopt::python {

void bindLaterMethods(py::module_& module)
{
    py::class_<NAdamMethod, Method>(module, "NAdamMethod", "NAdam, as torch.optim.NAdam computes it.")
        .def(py::init([](ProblemHandle& p, const std::string& maths) {
                 return made<NAdamMethod>(p.problem.get(), mathsNamed(maths));
             }),
             py::arg("problem"), py::arg("maths") = "system", py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &NAdamMethod::setAlpha, &NAdamMethod::getAlpha),
             py::arg("a"))
        .def("setBeta1", checkedSetter("--beta1", &NAdamMethod::setBeta1, &NAdamMethod::getBeta1),
             py::arg("b"))
        .def("setBeta2", checkedSetter("--beta2", &NAdamMethod::setBeta2, &NAdamMethod::getBeta2),
             py::arg("b"))
        .def("setEpsilon", checkedSetter("--epsilon", &NAdamMethod::setEpsilon, &NAdamMethod::getEpsilon),
             py::arg("e"))
        .def(
            "setMomentumDecay",
            checkedSetter("--momentum-decay", &NAdamMethod::setMomentumDecay, &NAdamMethod::getMomentumDecay),
            py::arg("momentum_decay"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &NAdamMethod::setWeightDecay, &NAdamMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getAlpha", &NAdamMethod::getAlpha)
        .def("getBeta1", &NAdamMethod::getBeta1)
        .def("getBeta2", &NAdamMethod::getBeta2)
        .def("getEpsilon", &NAdamMethod::getEpsilon)
        .def("getMomentumDecay", &NAdamMethod::getMomentumDecay)
        .def("getWeightDecay", &NAdamMethod::getWeightDecay)
        .def("getFirstMoment", [](const NAdamMethod& m) { return array(m.getFirstMoment()); })
        .def("getSecondMoment", [](const NAdamMethod& m) { return array(m.getSecondMoment()); })
        .def("getDenominator", [](const NAdamMethod& m) { return array(m.getDenominator()); })
        .def("getMomentum", [](const NAdamMethod& m) { return array(m.getMomentum()); })
        .def("getNextMomentum", [](const NAdamMethod& m) { return array(m.getNextMomentum()); })
        .def("getMomentumProduct", [](const NAdamMethod& m) { return array(m.getMomentumProduct()); })
        .def("getNextMomentumProduct",
             [](const NAdamMethod& m) { return array(m.getNextMomentumProduct()); });

    py::class_<AdadeltaMethod, Method>(module, "AdadeltaMethod",
                                       "Adadelta, as torch.optim.Adadelta computes it.")
        .def(py::init([](ProblemHandle& p) { return made<AdadeltaMethod>(p.problem.get()); }),
             py::arg("problem"), py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &AdadeltaMethod::setAlpha, &AdadeltaMethod::getAlpha),
             py::arg("a"))
        .def("setDecay", checkedSetter("--decay", &AdadeltaMethod::setDecay, &AdadeltaMethod::getDecay),
             py::arg("rho"))
        .def("setEpsilon",
             checkedSetter("--epsilon", &AdadeltaMethod::setEpsilon, &AdadeltaMethod::getEpsilon),
             py::arg("e"))
        .def(
            "setWeightDecay",
            checkedSetter("--weight-decay", &AdadeltaMethod::setWeightDecay, &AdadeltaMethod::getWeightDecay),
            py::arg("weight_decay"))
        .def("getAlpha", &AdadeltaMethod::getAlpha)
        .def("getDecay", &AdadeltaMethod::getDecay)
        .def("getEpsilon", &AdadeltaMethod::getEpsilon)
        .def("getWeightDecay", &AdadeltaMethod::getWeightDecay)
        .def("getSquareAverage", [](const AdadeltaMethod& m) { return array(m.getSquareAverage()); })
        .def("getDelta", [](const AdadeltaMethod& m) { return array(m.getDelta()); })
        .def("getDeltaAverage", [](const AdadeltaMethod& m) { return array(m.getDeltaAverage()); });

    py::class_<RpropMethod, Method>(module, "RpropMethod", "Rprop, as torch.optim.Rprop computes it.")
        .def(py::init([](ProblemHandle& p) { return made<RpropMethod>(p.problem.get()); }),
             py::arg("problem"), py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &RpropMethod::setAlpha, &RpropMethod::getAlpha),
             py::arg("a"))
        .def("setEtaMinus",
             checkedSetter("--eta-minus", &RpropMethod::setEtaMinus, &RpropMethod::getEtaMinus),
             py::arg("eta_minus"))
        .def("setEtaPlus", checkedSetter("--eta-plus", &RpropMethod::setEtaPlus, &RpropMethod::getEtaPlus),
             py::arg("eta_plus"))
        .def("setStepMin", checkedSetter("--step-min", &RpropMethod::setStepMin, &RpropMethod::getStepMin),
             py::arg("step_min"))
        .def("setStepMax", checkedSetter("--step-max", &RpropMethod::setStepMax, &RpropMethod::getStepMax),
             py::arg("step_max"))
        .def("getAlpha", &RpropMethod::getAlpha)
        .def("getEtaMinus", &RpropMethod::getEtaMinus)
        .def("getEtaPlus", &RpropMethod::getEtaPlus)
        .def("getStepMin", &RpropMethod::getStepMin)
        .def("getStepMax", &RpropMethod::getStepMax)
        .def("getFactor", [](const RpropMethod& m) { return array(m.getFactor()); })
        .def("getStepSizes", [](const RpropMethod& m) { return array(m.getStepSizes()); })
        .def("getPreviousGradient", [](const RpropMethod& m) { return array(m.getPreviousGradient()); });

    py::class_<ASGDMethod, Method>(module, "ASGDMethod", "ASGD, as torch.optim.ASGD computes it.")
        .def(py::init([](ProblemHandle& p, const std::string& maths) {
                 return made<ASGDMethod>(p.problem.get(), mathsNamed(maths));
             }),
             py::arg("problem"), py::arg("maths") = "system", py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &ASGDMethod::setAlpha, &ASGDMethod::getAlpha), py::arg("a"))
        .def("setLambda", checkedSetter("--lambd", &ASGDMethod::setLambda, &ASGDMethod::getLambda),
             py::arg("lambd"))
        .def("setPower", checkedSetter("--power", &ASGDMethod::setPower, &ASGDMethod::getPower),
             py::arg("power"))
        .def("setAveragingStart",
             checkedSetter("--t0", &ASGDMethod::setAveragingStart, &ASGDMethod::getAveragingStart),
             py::arg("t0"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &ASGDMethod::setWeightDecay, &ASGDMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getAlpha", &ASGDMethod::getAlpha)
        .def("getLambda", &ASGDMethod::getLambda)
        .def("getPower", &ASGDMethod::getPower)
        .def("getAveragingStart", &ASGDMethod::getAveragingStart)
        .def("getWeightDecay", &ASGDMethod::getWeightDecay)
        .def("getEta", [](const ASGDMethod& m) { return array(m.getEta()); })
        .def("getMu", [](const ASGDMethod& m) { return array(m.getMu()); })
        .def("getAverage", [](const ASGDMethod& m) { return array(m.getAverage()); });
}

} // namespace adamopt::python
