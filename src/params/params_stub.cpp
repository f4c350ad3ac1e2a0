// Stand-in until the parameter module provides ApplyParameterAnswer; delete with it.
#include "params/params.h"

void ApplyParameterAnswer() {}
