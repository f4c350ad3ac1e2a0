// SPDX-License-Identifier: GPL-3.0-or-later
// The callbacks of the live data: the controls of DATAP, TTP, the graph panel,
// the big displays and the axis scaling panel. The panels bind them by name
// (src/shell/callback_table.cpp).
#pragma once

// GO (goloop.cpp) and STOP (acquisition.cpp)
int CBF_ButtonGo(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonStop(int panel, int control, int event, int eventData1, int eventData2);

// The displays and bars of DATAP that only explain themselves (displayhelp.cpp)
int CBF_DispChRef(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispChDir(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispChDif(int panel, int control, int event, int eventData1, int eventData2);
int CBF_BarChRef(int panel, int control, int event, int eventData1, int eventData2);
int CBF_BarChDir(int panel, int control, int event, int eventData1, int eventData2);
int CBF_BarChDif(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispNorm(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispINT(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispPP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispStatus(int panel, int control, int event, int eventData1, int eventData2);

// The big displays of GF and V-No: (bigdisplay.cpp)
int CBF_DispGF(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispVec(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispGFBig(int panel, int control, int event, int eventData1, int eventData2);
int CBF_DispVecBig(int panel, int control, int event, int eventData1, int eventData2);
int CBF_GFPANEL(int panel, int control, int event, int eventData1, int eventData2);
int CBF_VECPANEL(int panel, int control, int event, int eventData1, int eventData2);

// The strip charts of DATAP (plot.cpp)
int CBF_GraphNormInt(int panel, int control, int event, int eventData1, int eventData2);
int CBF_GraphGF(int panel, int control, int event, int eventData1, int eventData2);
int CBF_GraphRaw1(int panel, int control, int event, int eventData1, int eventData2);

// The signal selector of DATAP (sourceview.cpp)
int CBF_SelectSource(int panel, int control, int event, int eventData1, int eventData2);

// PROFILE and its chart (profileread.cpp)
int CBF_ButtonProfile(int panel, int control, int event, int eventData1, int eventData2);
int CBF_GraphProfile(int panel, int control, int event, int eventData1, int eventData2);

// The teach operations of TTP (teach.cpp)
int CBF_ButtonTeachDataTo(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonResetTable(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditNo(int panel, int control, int event, int eventData1, int eventData2);
int CBF_RadioInc(int panel, int control, int event, int eventData1, int eventData2);

// The graph panel of a record (graphpanel.cpp)
int CBF_GRAPHP(int panel, int control, int event, int eventData1, int eventData2);
int CBF_EditSignal(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonShowGraph(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonGpClose(int panel, int control, int event, int eventData1, int eventData2);
int CBF_PanelGraphGraph(int panel, int control, int event, int eventData1, int eventData2);

// The axis scaling panel (scaleaxis.cpp)
int CBF_EditScaleAxis(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonScaleReset(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ButtonCloseScaleAxis(int panel, int control, int event, int eventData1, int eventData2);
int CBF_ScaleAxisPanel(int panel, int control, int event, int eventData1, int eventData2);
