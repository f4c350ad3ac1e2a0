// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of TEACH DATA TO: which cells get which value.
#include "live/teach.h"

#include "params/params.h"

namespace {

constexpr double kNormTol = 25.0;
constexpr double kIntTolStat = 100.0;
constexpr double kIntTolDyn = 20.0;
constexpr double kGfTol = 2.0;
constexpr double kPpTol = 3.0;

void Add(TeachRowPlan* plan, int column, double value) {
    plan->column[plan->count] = column;
    plan->value[plan->count] = value;
    ++plan->count;
}
} // namespace

int PlanTeachRow(int evalMode, int pmode, int trigger, const MeasuredFrame& m, TeachRowPlan* plan) {
    plan->count = 0;
    if (evalMode == EvalNormInt) {
        Add(plan, 1, static_cast<double>(m.norm));
        Add(plan, 2, kNormTol);
        Add(plan, 3, static_cast<double>(m.intensity));
        Add(plan, 4, pmode == PmodeStat ? kIntTolStat : kIntTolDyn);
        return 1;
    }
    if (evalMode == EvalGf) {
        Add(plan, 1, m.gf);
        Add(plan, 2, kGfTol);
        // PP TOL only means something while the sensor records profiles.
        if (trigger == TriggerSelf || trigger == TriggerExt3) Add(plan, 3, kPpTol);
        return 1;
    }
    return 0;
}

uint16_t NextTeachNo(uint16_t no, int autoIncrement) {
    if (autoIncrement == 1 && no < kTeachLastVector) return static_cast<uint16_t>(no + 1);
    return no;
}
