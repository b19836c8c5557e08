#include "report/CHyperLogLog.h"

#include <cmath>
#include <limits>

namespace {

// Ertl, "New cardinality estimation algorithms for HyperLogLog sketches" (2017): the share of
// registers still 0, and of registers at their largest value, enter through these series.
double Sigma(double x)
{
    if (x == 1.0)
        return std::numeric_limits<double>::infinity();
    double y = 1.0;
    double z = x;
    for (;;) {
        x *= x;
        const double before = z;
        z += x * y;
        y += y;
        if (z == before)
            return z;
    }
}

double Tau(double x)
{
    if (x == 0.0 || x == 1.0)
        return 0.0;
    double y = 1.0;
    double z = 1.0 - x;
    for (;;) {
        x = std::sqrt(x);
        const double before = z;
        y *= 0.5;
        z -= (1.0 - x) * (1.0 - x) * y;
        if (z == before)
            return z / 3.0;
    }
}

} // namespace

double CHyperLogLog::Estimate() const
{
    // Register values run from 0 to q + 1, q = 64 - precision (the stop bit caps them there).
    constexpr unsigned q = 64 - kPrecision;
    unsigned histogram[q + 2] = {};
    for (std::uint8_t r : m_registers)
        ++histogram[r];
    const double m = double(kRegisters);
    double z = m * Tau(1.0 - double(histogram[q + 1]) / m);
    for (unsigned k = q; k >= 1; --k)
        z = 0.5 * (z + double(histogram[k]));
    z += m * Sigma(double(histogram[0]) / m);
    constexpr double kAlphaInfinity = 0.7213475204444817; // 1 / (2 ln 2)
    return kAlphaInfinity * m * m / z;
}
