// Temporary stand-in for the frame codec until the link lands on main.
#pragma once

#include <cstdint>

extern uint16_t ParameterBlock[140];
uint16_t WordFromDouble(double value);
constexpr uint16_t kCmdWriteParameters = 1;
constexpr uint16_t kCmdWriteTeachRow = 2;
constexpr uint16_t kCmdReadParameters = 3;
constexpr uint16_t kCmdReadTeachRow = 4;
constexpr uint16_t kCmdStoreEeprom = 6;
constexpr uint16_t kCmdLoadEeprom = 8;
void BuildRequest(uint16_t command, uint16_t index, uint16_t value, uint16_t count);
