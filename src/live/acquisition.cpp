#include "live/acquisition.h"

#include "shell/helptexts.h"
#include "ui/ui.h"

int CBF_ButtonStop(int, int, int event, int, int) {
    if (event == EVENT_COMMIT)
        RunFlag = 0;
    else if (event == EVENT_RIGHT_CLICK)
        ShowHelpText("CBF_ButtonStop");
    return 0;
}
