// SPDX-License-Identifier: GPL-3.0-or-later
// What the platform layer's files without widgets share: time, paths, files.
#pragma once

#include <cstddef>

#include "ui/ui.h"

constexpr int kTextSize = 260;

// Bounded copy that never cuts a multi-byte character in half; dst always terminated.
void CopyText(char* dst, size_t size, const char* src);
