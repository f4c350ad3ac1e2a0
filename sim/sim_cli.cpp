#include "sim_cli.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

constexpr int kMaxTcpPort = 65535;

bool ParseInt(const char* text, long lo, long hi, int* out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 0);
    if (errno || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseDouble(const char* text, double* out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno || *end) return false;
    *out = v;
    return true;
}

// "A" or "A,B"
bool ParsePair(const char* text, int* a, int* b, long hiA, long hiB) {
    if (!text) return false;
    const char* comma = std::strchr(text, ',');
    if (!comma) return ParseInt(text, 0, hiA, a);
    std::string first(text, static_cast<size_t>(comma - text));
    return ParseInt(first.c_str(), 0, hiA, a) && ParseInt(comma + 1, 0, hiB, b);
}

} // namespace

const char* SimUsage() {
    return "Usage: korvex-sim [--tcp PORT] [--pty] [options]\n"
           "Simulated KORVEX gloss sensor. At least one of --tcp and --pty is needed.\n"
           "\n"
           "Transports:\n"
           "  --tcp PORT            listen on 127.0.0.1:PORT (0 picks a free port);\n"
           "                        prints \"tcp 127.0.0.1 PORT\" on stdout\n"
           "  --pty                 open a pseudo-terminal; its path is the first line of stdout\n"
           "\n"
           "Sensor:\n"
           "  --id TEXT             identification text (at most 36 bytes), default \"KORVEX-2DEV SIM "
           "V4.8\"\n"
           "  --gloss GF            GF RAW of the target (default 85.0)\n"
           "  --dir-gain X          CH_DIR counts per POWER unit (default 6.25: 3750 at POWER 600)\n"
           "  --dif-gain X          CH_DIF counts per POWER unit (default 1.25)\n"
           "  --ref-gain X          CH_REF counts per POWER unit (default 5.0)\n"
           "  --swing GF            peak-to-peak of the profile (default 4.0)\n"
           "  --temp N              TEMP word (default 31)\n"
           "  --noise N             +-N counts of noise, 0 = exact values (default 2)\n"
           "  --seed N              noise seed (default 1); the same seed gives the same frames\n"
           "  --stream-interval MS  time between streamed frames (default 100)\n"
           "\n"
           "Faults:\n"
           "  --silent              never answer\n"
           "  --answer-first N      answer only the first N requests\n"
           "  --drop CMD            never answer command CMD\n"
           "  --wrong-echo [W]      corrupt word W (default 1) of every marked answer\n"
           "  --split N[,GAP]       send answers as N bytes, then the rest GAP ms later (default 5)\n"
           "  --extra N             append N bytes to every answer\n"
           "  --stray N[,MS]        send N stray bytes every MS ms while idle (default 200)\n"
           "  --close-after N       close the connection after N frames\n"
           "  --close-mid-frame     with --close-after: send half of the next frame, then close\n"
           "  --delay MS            delay every answer by MS ms\n"
           "  --eeprom-busy MS      stay busy MS ms after an EEPROM store, answering nothing\n"
           "                        (default 300)\n"
           "  --resync              skip bytes until a sync word 00 55 (default: every 36\n"
           "                        bytes are one request, as they come)\n"
           "\n"
           "Other:\n"
           "  --trace FILE          write every request and answer to FILE, one line each\n"
           "  --help                show this text\n";
}

int ParseSimCommandLine(int argc, const char* const* argv, SimCommandLine* out, std::string* error) {
    SimOptions& o = out->options;
    auto fail = [error](const std::string& msg) {
        *error = msg;
        return -1;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&]() -> bool { return next != nullptr; };
        auto bad = [&](const char* what) { return fail("korvex-sim: " + arg + " needs " + what); };
        double d = 0.0;
        if (arg == "--help" || arg == "-h") {
            out->help = true;
        } else if (arg == "--tcp") {
            if (!needValue() || !ParseInt(next, 0, kMaxTcpPort, &out->tcpPort)) return bad("a port 0..65535");
            ++i;
        } else if (arg == "--pty") {
            out->pty = true;
        } else if (arg == "--id") {
            if (!needValue() || std::strlen(next) > static_cast<size_t>(kIdBytes))
                return bad("a text of at most 36 bytes");
            o.idText = next;
            ++i;
        } else if (arg == "--gloss" || arg == "--dir-gain" || arg == "--dif-gain" || arg == "--ref-gain" ||
                   arg == "--swing") {
            if (!needValue() || !ParseDouble(next, &d) || d < 0.0) return bad("a number >= 0");
            if (arg == "--gloss") o.target.gloss = d;
            if (arg == "--dir-gain") o.target.dirPerPower = d;
            if (arg == "--dif-gain") o.target.difPerPower = d;
            if (arg == "--ref-gain") o.target.refPerPower = d;
            if (arg == "--swing") o.target.profileSwing = d;
            ++i;
        } else if (arg == "--temp") {
            if (!needValue() || !ParseInt(next, 0, 65535, &o.target.temperature))
                return bad("a number 0..65535");
            ++i;
        } else if (arg == "--noise") {
            if (!needValue() || !ParseInt(next, 0, 1000, &o.target.noise)) return bad("a number 0..1000");
            ++i;
        } else if (arg == "--seed") {
            int seed = 0;
            if (!needValue() || !ParseInt(next, 0, 2147483647L, &seed)) return bad("a number >= 0");
            o.target.seed = static_cast<uint32_t>(seed);
            ++i;
        } else if (arg == "--stream-interval") {
            if (!needValue() || !ParseInt(next, 1, 60000, &o.streamIntervalMs)) return bad("1..60000 ms");
            ++i;
        } else if (arg == "--silent") {
            o.silent = true;
        } else if (arg == "--answer-first") {
            if (!needValue() || !ParseInt(next, 0, 2147483647L, &o.answerFirst)) return bad("a count >= 0");
            ++i;
        } else if (arg == "--drop") {
            if (!needValue() || !ParseInt(next, 0, 65535, &o.dropCommand))
                return bad("a command code 0..65535");
            ++i;
        } else if (arg == "--wrong-echo") {
            o.wrongEchoWord = 1;
            if (next && next[0] != '-') {
                if (!ParseInt(next, 1, 17, &o.wrongEchoWord)) return bad("a word number 1..17");
                ++i;
            }
        } else if (arg == "--split") {
            if (!needValue() || !ParsePair(next, &o.splitAt, &o.splitGapMs, 1024, 60000) || o.splitAt < 1)
                return bad("BYTES[,GAP_MS] with BYTES >= 1");
            ++i;
        } else if (arg == "--extra") {
            if (!needValue() || !ParseInt(next, 0, 1024, &o.extraBytes)) return bad("a count 0..1024");
            ++i;
        } else if (arg == "--stray") {
            if (!needValue() || !ParsePair(next, &o.strayBytes, &o.strayIntervalMs, 1024, 60000) ||
                o.strayIntervalMs < 1)
                return bad("COUNT[,MS] with MS >= 1");
            ++i;
        } else if (arg == "--close-after") {
            if (!needValue() || !ParseInt(next, 0, 2147483647L, &o.closeAfterFrames))
                return bad("a count >= 0");
            ++i;
        } else if (arg == "--close-mid-frame") {
            o.closeMidFrame = true;
        } else if (arg == "--delay") {
            if (!needValue() || !ParseInt(next, 0, 600000, &o.delayMs)) return bad("0..600000 ms");
            ++i;
        } else if (arg == "--eeprom-busy") {
            if (!needValue() || !ParseInt(next, 0, 600000, &o.eepromBusyMs)) return bad("0..600000 ms");
            ++i;
        } else if (arg == "--resync") {
            o.resync = true;
        } else if (arg == "--trace") {
            if (!needValue() || !*next) return bad("a file name");
            o.tracePath = next;
            ++i;
        } else {
            return fail("korvex-sim: unknown option '" + arg + "' (see --help)");
        }
    }
    if (!out->help && out->tcpPort < 0 && !out->pty)
        return fail("korvex-sim: give --tcp PORT and/or --pty (see --help)");
    if (o.closeMidFrame && o.closeAfterFrames < 0)
        return fail("korvex-sim: --close-mid-frame needs --close-after N");
    return 0;
}

} // namespace sim
