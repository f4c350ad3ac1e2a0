// Right-click help: a fixed text for almost every control, named by its callback.
#pragma once

struct HelpEntry {
    const char* callback;
    const char* title;
    const char* text;
};

// The entry of a callback, or nullptr when its control has no help text.
const HelpEntry* FindHelpEntry(const char* callbackName);

// Shows the control's help text in a modal box; returns 1 when there is one.
int ShowHelpText(const char* callbackName);

// Gives the controls that only show something (TEMP, the status line, the
// LINK STATUS, ...) their help on a right click; after the panels are loaded.
void InstallShownOnlyHelp();
