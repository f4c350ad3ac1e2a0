// SPDX-License-Identifier: GPL-3.0-or-later
#include "params_fixture.h"

#include <cstring>

#include "app_fixture.h"
#include "link/com232.h"
#include "panel_helpers.h"
#include "params/transfer.h"
#include "sim_sensor.h"

void ResetSensor(sim::SimSensor* sensor) {
    ResetSensorFaults(sensor);
}

std::vector<uint16_t> Commands(const sim::SimSensor* sensor) {
    return sensor->RequestCommands();
}

std::vector<uint16_t> TransferCommands(std::initializer_list<uint16_t> head, uint16_t rowCommand, int rows,
                                       std::initializer_list<uint16_t> tail) {
    std::vector<uint16_t> commands(head);
    commands.insert(commands.end(), static_cast<size_t>(rows), rowCommand);
    commands.insert(commands.end(), tail);
    return commands;
}

std::vector<uint16_t> RowsRequested(const sim::SimSensor* sensor, uint16_t command) {
    std::vector<uint16_t> rows;
    for (const sim::TraceEntry& e : sensor->Trace())
        if (e.kind == sim::TraceKind::Request && e.command == command && e.bytes.size() >= 6)
            rows.push_back(static_cast<uint16_t>(e.bytes[4] << 8 | e.bytes[5]));
    return rows;
}

sim::SimSensor* StartAtFactoryState() {
    if (!ResetParameterPanels()) return nullptr;
    sim::SimSensor* sensor = ConnectedSensor();
    if (sensor == nullptr) return nullptr;
    ResetSensor(sensor);
    TransferTarget = TargetRam;
    return sensor;
}
