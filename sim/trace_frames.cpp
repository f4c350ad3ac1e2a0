// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace_frames.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim_sensor.h"

namespace {

constexpr size_t kFrameBytes = 36;

// Kind, command and bytes of one trace line ("  0.012 ANSWER   cmd   5 00 AA ...  (note)").
bool ParseLine(const std::string& line, std::string* kind, int* command, TraceFrame* bytes) {
    std::istringstream in(line);
    std::string time, cmd;
    if (!(in >> time >> *kind >> cmd >> *command) || cmd != "cmd") return false;
    bytes->clear();
    std::string token;
    while (in >> token) {
        if (token.size() != 2) break;
        unsigned value = 0;
        if (std::sscanf(token.c_str(), "%2X", &value) != 1) break;
        bytes->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

std::string Hex(const TraceFrame& f) {
    std::string s;
    char b[4];
    for (uint8_t v : f) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

} // namespace

std::vector<TraceFrame> SensorFrames(const std::vector<std::string>& lines, int extraBytes,
                                     uint16_t command) {
    std::vector<TraceFrame> frames;
    TraceFrame pieces;
    const size_t unit = kFrameBytes + static_cast<size_t>(extraBytes);
    for (const std::string& line : lines) {
        std::string kind;
        int cmd = -1;
        TraceFrame bytes;
        if (!ParseLine(line, &kind, &cmd, &bytes) || cmd != command) continue;
        if ((kind == "ANSWER" || kind == "STREAM") && bytes.size() >= kFrameBytes) {
            frames.emplace_back(bytes.begin(), bytes.begin() + kFrameBytes);
        } else if (kind == "PIECE") {
            pieces.insert(pieces.end(), bytes.begin(), bytes.end());
            while (pieces.size() >= unit) {
                frames.emplace_back(pieces.begin(), pieces.begin() + kFrameBytes);
                pieces.erase(pieces.begin(), pieces.begin() + static_cast<long>(unit));
            }
        }
    }
    return frames;
}

std::vector<TraceFrame> SensorFrames(const sim::SimSensor& sensor, int extraBytes, uint16_t command) {
    std::vector<std::string> lines;
    for (const sim::TraceEntry& e : sensor.Trace())
        lines.push_back(sim::FormatTraceEntry(e));
    return SensorFrames(lines, extraBytes, command);
}

std::vector<TraceFrame> TakenFrames(const std::vector<std::string>& lines, uint16_t command) {
    std::vector<TraceFrame> frames;
    for (const std::string& line : lines) {
        std::string kind;
        int cmd = -1;
        TraceFrame bytes;
        if (!ParseLine(line, &kind, &cmd, &bytes) || cmd != command) continue;
        if ((kind == "ANSWER" || kind == "STREAM") && bytes.size() == kFrameBytes) frames.push_back(bytes);
    }
    return frames;
}

std::vector<std::string> TraceFileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

int CountTraceLines(const std::vector<std::string>& lines, const std::string& kind) {
    int n = 0;
    for (const std::string& line : lines) {
        std::string k;
        int cmd = -1;
        TraceFrame bytes;
        if (ParseLine(line, &k, &cmd, &bytes) && k == kind) ++n;
    }
    return n;
}

namespace {
// The index of the first taken frame that is not one of the sent frames after
// those matched before it, from taken[from]; next is the sent frame to look from.
size_t NextForeign(const std::vector<TraceFrame>& taken, const std::vector<TraceFrame>& sent, size_t from,
                   size_t* next) {
    for (size_t i = from; i < taken.size(); ++i) {
        size_t j = *next;
        while (j < sent.size() && sent[j] != taken[i])
            ++j;
        if (j == sent.size()) return i;
        *next = j + 1;
    }
    return taken.size();
}
} // namespace

std::string ForeignFrame(const std::vector<TraceFrame>& taken, const std::vector<TraceFrame>& sent) {
    size_t next = 0;
    const size_t i = NextForeign(taken, sent, 0, &next);
    if (i == taken.size()) return "";
    return "frame " + std::to_string(i) + " of " + std::to_string(taken.size()) +
           " is not one the sensor sent after the frames before it: " + Hex(taken[i]);
}

long CountForeignFrames(const std::vector<TraceFrame>& taken, const std::vector<TraceFrame>& sent) {
    long foreign = 0;
    size_t next = 0;
    for (size_t i = NextForeign(taken, sent, 0, &next); i < taken.size();
         i = NextForeign(taken, sent, i + 1, &next))
        ++foreign;
    return foreign;
}
