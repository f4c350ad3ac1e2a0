// SPDX-License-Identifier: GPL-3.0-or-later
// Right-click help: a fixed text for almost every control, named by its callback.
// One rule shows it: a right click on a control shows the entry of its own
// callback's name, dimmed or not, and the callback does not see that click.
#pragma once

struct HelpEntry {
    const char* callback;
    const char* title;
    const char* text;
};

// The entry of a callback, or nullptr when its control has no help text.
const HelpEntry* FindHelpEntry(const char* callbackName);

// The program's help rule (RegisterHelpRule): shows the entry of the control's
// callback, or of a control that only shows something, in a modal box; returns
// 1 when there is one.
int ShowHelpText(const char* callbackName);

// Names the controls that only show something (TEMP, the status line, the
// LINK STATUS, ...) for the help rule; after the panels are loaded.
void InstallShownOnlyHelp();
