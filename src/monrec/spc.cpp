// SPDX-License-Identifier: GPL-3.0-or-later
#include "monrec/spc.h"

#include <algorithm>
#include <cmath>

#include "monrec/monitorstats.h"

namespace {
constexpr double kSigmaZones = 3.0;     // the limits lie this many sigma from the centre
constexpr double kCapabilitySpan = 6.0; // Cp and Pp: the band against six sigma
constexpr double kCapabilityHalf = 3.0; // Cpk and Ppk: each side against three sigma
constexpr int kRule2Window = 3, kRule2Needed = 2;
constexpr int kRule3Window = 5, kRule3Needed = 4;
constexpr int kRule4Run = 8;
constexpr double kRule2Zone = 2.0; // sigma
constexpr double kRule3Zone = 1.0;

// How far a part lies from the centre, in sigma of its own side (+ above, - below).
double Zone(double v, const ControlLimits& l) {
    if (v >= l.centre) {
        const double sigma = (l.upper - l.centre) / kSigmaZones;
        return sigma > 0.0 ? (v - l.centre) / sigma : 0.0;
    }
    const double sigma = (l.centre - l.lower) / kSigmaZones;
    return sigma > 0.0 ? (v - l.centre) / sigma : 0.0;
}

// needed of the last window parts beyond zone sigma on the side of the newest,
// the newest among them.
bool SomeBeyond(const double* last, int32_t count, const ControlLimits& l, int window, int needed,
                double zone) {
    if (count < needed) return false;
    const double newest = Zone(last[count - 1], l);
    if (std::fabs(newest) <= zone) return false;
    const double side = newest > 0.0 ? 1.0 : -1.0;
    int beyond = 0;
    for (int32_t i = std::max<int32_t>(0, count - window); i < count; ++i)
        if (side * Zone(last[i], l) > zone) ++beyond;
    return beyond >= needed;
}
} // namespace

double MeanMovingRange(const double* x, int32_t n) {
    if (n < 2) return 0.0;
    double sum = 0.0;
    for (int32_t i = 1; i < n; ++i)
        sum += std::fabs(x[i] - x[i - 1]);
    return sum / (n - 1);
}

int LearnControlLimits(const double* x, int32_t n, ControlLimits* limits) {
    if (n < 2) return 0;
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        sum += x[i];
    const double centre = sum / n;
    const double mr = MeanMovingRange(x, n);
    limits->n = n;
    limits->centre = centre;
    limits->meanRange = mr;
    limits->upper = centre + kIndividualsLimitFactor * mr;
    limits->lower = centre - kIndividualsLimitFactor * mr;
    limits->rangeUpper = kMovingRangeD4 * mr;
    return 1;
}

int TypedControlLimits(double lower, double centre, double upper, ControlLimits* limits) {
    if (!(lower < centre && centre < upper)) return 0;
    const double mr = std::max(upper - centre, centre - lower) / kIndividualsLimitFactor;
    limits->n = 0;
    limits->centre = centre;
    limits->meanRange = mr;
    limits->upper = upper;
    limits->lower = lower;
    limits->rangeUpper = kMovingRangeD4 * mr;
    return 1;
}

void ComputeCapability(int32_t n, double mean, double stdDev, double meanRange, double lsl, double usl,
                       Capability* c) {
    const double within = meanRange / kMovingRangeD2;
    const double nearer = std::min(usl - mean, mean - lsl);
    c->n = n;
    c->valid = within > 0.0 && stdDev > 0.0 && usl > lsl;
    c->cp = c->valid ? (usl - lsl) / (kCapabilitySpan * within) : 0.0;
    c->cpk = c->valid ? nearer / (kCapabilityHalf * within) : 0.0;
    c->pp = c->valid ? (usl - lsl) / (kCapabilitySpan * stdDev) : 0.0;
    c->ppk = c->valid ? nearer / (kCapabilityHalf * stdDev) : 0.0;
}

uint32_t FiringRules(const double* parts, int32_t count, const ControlLimits* limits, double gf0, double tol,
                     const int enabled[kRuleCount]) {
    if (count < 1) return 0;
    const double* last = parts + std::max<int32_t>(0, count - kRuleMemory);
    count = std::min<int32_t>(count, kRuleMemory);
    const double newest = last[count - 1];
    uint32_t fired = 0;
    if (enabled[kRuleOutsideBand] && !GfWithinTolerance(newest, gf0, tol)) fired |= 1u << kRuleOutsideBand;
    if (limits == nullptr) return fired;
    const ControlLimits& l = *limits;
    if (enabled[kRuleBeyond3Sigma] && (newest > l.upper || newest < l.lower))
        fired |= 1u << kRuleBeyond3Sigma;
    if (enabled[kRule2Of3Beyond2Sigma] && SomeBeyond(last, count, l, kRule2Window, kRule2Needed, kRule2Zone))
        fired |= 1u << kRule2Of3Beyond2Sigma;
    if (enabled[kRule4Of5Beyond1Sigma] && SomeBeyond(last, count, l, kRule3Window, kRule3Needed, kRule3Zone))
        fired |= 1u << kRule4Of5Beyond1Sigma;
    if (enabled[kRule8OnOneSide] && count >= kRule4Run) {
        int above = 0, below = 0;
        for (int32_t i = count - kRule4Run; i < count; ++i) {
            above += last[i] > l.centre;
            below += last[i] < l.centre;
        }
        if (above == kRule4Run || below == kRule4Run) fired |= 1u << kRule8OnOneSide;
    }
    return fired;
}
