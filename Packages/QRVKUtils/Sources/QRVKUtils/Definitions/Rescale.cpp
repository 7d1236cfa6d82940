#include "QRVKUtils/Definitions/Rescale.hpp"

namespace QRVKUtils {

Rescale::Rescale(double domain0, double domain1, double range0, double range1)
    : range0(range0)
    , range1(range1)
    , domain0(domain0)
    , domain1(domain1)
{
}

double Rescale::interpolate(double t) const
{
    return (1 - t) * range0 + t * range1;
}

double Rescale::uninterpolate(double x) const
{
    double width = domain1 - domain0;
    // Kept as established: an empty domain divides by 1 / domain1, not by 1 and not by zero.
    double divisor = width == 0 ? 1 / domain1 : width;
    return (x - domain0) / divisor;
}

double Rescale::rescale(double x) const
{
    double u = uninterpolate(x);
    return u * range1 + (1 - u) * range0;
}

} // namespace QRVKUtils
