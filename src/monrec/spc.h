// SPDX-License-Identifier: GPL-3.0-or-later
// Statistical process control of the parts' gloss factors: the individuals /
// moving-range chart, the capability of the window against the band of teach
// row 1, and the run rules that watch each new part against frozen limits.
// Plain functions over arrays; the monitor window owns the state.
#pragma once

#include <cstdint>

// Moving ranges of two: sigma = MR bar / d2; the individuals limits lie
// 3 sigma = 3 / 1.128 MR bar (2.66 MR bar) from the centre, the MR chart's upper
// limit at D4 MR bar. The factor is kept unrounded, so that the limits, the
// zones of the run rules and Cp all use the one sigma.
constexpr double kMovingRangeD2 = 1.128;
constexpr double kIndividualsLimitFactor = 3.0 / kMovingRangeD2;
constexpr double kMovingRangeD4 = 3.267;

struct ControlLimits {
    int32_t n;         // parts the limits were learnt from (0: typed)
    double centre;     // CL: the mean of the parts
    double meanRange;  // MR bar: the mean of the n - 1 moving ranges
    double upper;      // UCL = CL + 2.66 MR bar
    double lower;      // LCL = CL - 2.66 MR bar
    double rangeUpper; // UCL of the MR chart = 3.267 MR bar
};

// The mean of |x[i] - x[i-1]| over n values; 0.0 for fewer than two.
double MeanMovingRange(const double* x, int32_t n);

// Limits from n values, oldest first. Returns 1, or 0 for fewer than two values
// (no moving range) with *limits untouched.
int LearnControlLimits(const double* x, int32_t n, ControlLimits* limits);

// Typed limits: the centre and both limits as the operator gave them; MR bar
// follows from the wider side. Returns 1, or 0 unless lower < centre < upper.
int TypedControlLimits(double lower, double centre, double upper, ControlLimits* limits);

struct Capability {
    int32_t n;
    double cp, cpk; // within: sigma = MR bar / 1.128
    double pp, ppk; // overall: sigma = the sample standard deviation
    int valid;      // 0: no spread (a sigma of 0) or no band: the indices mean nothing
};

// Cp = (USL - LSL) / 6 sigma, Cpk = min(USL - mean, mean - LSL) / 3 sigma, with
// the band lsl..usl, from the window's mean, sample standard deviation and MR bar.
void ComputeCapability(int32_t n, double mean, double stdDev, double meanRange, double lsl, double usl,
                       Capability* c);

// The run rules, in the order the operator sees them.
enum RunRule {
    kRuleBeyond3Sigma = 0, // one part beyond 3 sigma
    kRule2Of3Beyond2Sigma, // two of three beyond 2 sigma on one side
    kRule4Of5Beyond1Sigma, // four of five beyond 1 sigma on one side
    kRule8OnOneSide,       // eight in a row on one side of the centre line
    kRuleOutsideBand,      // a part outside GF0 +- TOL
    kRuleCount
};
constexpr int kRuleMemory = 8; // parts the longest rule looks back on

// The rules that the newest of count parts (oldest first, the parts measured
// since the limits came into force; only the last kRuleMemory count) makes
// fire, as bits 1 << rule, among those enabled. A pattern fires at the part
// that completes it, so a part that is not itself beyond the zone of a rule
// does not fire it again. The band rule needs no limits (limits null).
uint32_t FiringRules(const double* parts, int32_t count, const ControlLimits* limits, double gf0, double tol,
                     const int enabled[kRuleCount]);
