// SPDX-License-Identifier: GPL-3.0-or-later
// The panels that take turns in the left-hand place of the main window, by the
// number ShowChildPanel takes, and its restore argument. The navigation, the
// features that change the panel and the program's reactions all use these names.
#pragma once

enum ChildPanel {
    CHILD_NONE = 0,       // no left-hand panel (any number outside 1 to 5)
    CHILD_INTERFACEP = 1, // connection settings
    CHILD_PARAP = 2,      // sensor parameters
    CHILD_TTP = 3,        // teach table
    CHILD_CALIBP1 = 4,    // calibration
    CHILD_RECP = 5,       // data recorder
};

enum ChildPanelRestore {
    CHILD_NO_RESTORE = 0, // an other-system calibration stays as it is (and ends)
    CHILD_RESTORE = 1,    // an other-system calibration is undone first
};
