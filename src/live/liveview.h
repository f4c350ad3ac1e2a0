// What the parameter panels need of the live displays (UpdateSourceView).
#pragma once

#include "live/livedisplay.h"
