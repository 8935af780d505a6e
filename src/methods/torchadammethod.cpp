#include "torchadammethod.h"
#include "detail/exactness.h"

namespace adamopt {

TorchAdamMethod::TorchAdamMethod(Problem* p, Maths maths)
    : AdamWMethod(p, maths, printingTo(stdout), "TorchAdamMethod::setWeightDecay")
{
}

Method::Observer TorchAdamMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "TORCH-ADAM");
}

} // namespace adamopt
