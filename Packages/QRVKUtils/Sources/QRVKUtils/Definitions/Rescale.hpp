#pragma once

namespace QRVKUtils {

// A linear mapping from the domain [domain0, domain1] onto the range [range0, range1], not clamped.
struct Rescale {
    double range0 = 0;
    double range1 = 0;
    double domain0 = 0;
    double domain1 = 0;

    Rescale() = default;
    Rescale(double domain0, double domain1, double range0, double range1);

    // (1 - t) × range0 + t × range1.
    double interpolate(double t) const;
    // (x - domain0) / (domain1 - domain0); an empty domain divides by 1 / domain1 instead.
    double uninterpolate(double x) const;
    double rescale(double x) const;

    bool operator==(const Rescale&) const = default;
};

} // namespace QRVKUtils
