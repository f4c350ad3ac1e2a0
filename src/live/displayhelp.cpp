// The DATAP displays and bars that only explain themselves on a right click.
#include "shell/helptexts.h"
#include "ui/ui.h"

namespace {
int HelpOnly(int event, const char* callbackName) {
    if (event == EVENT_RIGHT_CLICK) ShowHelpText(callbackName);
    return 0;
}
} // namespace

int CBF_DispChRef(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispChRef");
}
int CBF_DispChDir(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispChDir");
}
int CBF_DispChDif(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispChDif");
}
int CBF_BarChRef(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_BarChRef");
}
int CBF_BarChDir(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_BarChDir");
}
int CBF_BarChDif(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_BarChDif");
}
int CBF_DispNorm(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispNorm");
}
int CBF_DispINT(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispINT");
}
int CBF_DispPP(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispPP");
}
int CBF_DispStatus(int, int, int event, int, int) {
    return HelpOnly(event, "CBF_DispStatus");
}
