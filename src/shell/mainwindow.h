// SPDX-License-Identifier: GPL-3.0-or-later
// The callbacks of the main window: its panels, the navigation keys, the
// transfer target and MONITOR.
#pragma once

// Ends what runs and then the program, as closing the window does once the
// operator agreed; SIGTERM and SIGINT end it so without a question.
void EndProgram();

int CBF_MAINP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_PARAP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_TTP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DATAP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_RECP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonPara(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonTeachTable(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SelectRAM(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SelectEEPROM(int panel, int control, int event, int eventData1, int eventData2);
int CBF_SelectFILE(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonMonitor(int panel, int control, int event, int eventData1, int eventData2);
