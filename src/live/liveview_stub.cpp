// Stand-in until the live displays provide UpdateSourceView; delete with it.
#include "live/liveview.h"

void UpdateSourceView() {}
