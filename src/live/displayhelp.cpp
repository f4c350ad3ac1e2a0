// SPDX-License-Identifier: GPL-3.0-or-later
// The DATAP displays and bars that only explain themselves on a right click:
// the program's help rule shows the entry of the callback's name, so they do
// nothing of their own.
#include "live/live_callbacks.h"

int CBF_DispChRef(int, int, int, int, int) {
    return 0;
}
int CBF_DispChDir(int, int, int, int, int) {
    return 0;
}
int CBF_DispChDif(int, int, int, int, int) {
    return 0;
}
int CBF_BarChRef(int, int, int, int, int) {
    return 0;
}
int CBF_BarChDir(int, int, int, int, int) {
    return 0;
}
int CBF_BarChDif(int, int, int, int, int) {
    return 0;
}
int CBF_DispNorm(int, int, int, int, int) {
    return 0;
}
int CBF_DispINT(int, int, int, int, int) {
    return 0;
}
int CBF_DispPP(int, int, int, int, int) {
    return 0;
}
int CBF_DispStatus(int, int, int, int, int) {
    return 0;
}
