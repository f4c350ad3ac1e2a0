// SPDX-License-Identifier: GPL-3.0-or-later
// Codes of the SOURCE selector on DATAP: which signal the strip chart shows.
#pragma once

#include <cstdint>

constexpr int kSourceNorm = 0;
constexpr int kSourceInt = 1;
constexpr int kSourceGf = 2;
constexpr int kSourceRaw = 3;
