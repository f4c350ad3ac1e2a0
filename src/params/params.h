// Sensor parameters.
#pragma once

// Applies a parameter or teach-row answer, unpacked into ParameterBlock words 0..17.
void ApplyParameterAnswer();
