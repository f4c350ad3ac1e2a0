// SPDX-License-Identifier: GPL-3.0-or-later
// The words of korvex's command line.
#pragma once

#include <QStringList>

// All words, the program's name first. Windows hands main() its words in the ANSI code
// page, which has no room for most letters of a file name; the wide command line has them all.
QStringList CommandWords(int argc, char** argv);
