// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_cli.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cctype>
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
           "  --id-hex HEX          the identification as bytes in hex (at most 36, not 00):\n"
           "                        any byte, control and non-ASCII ones too (1B5B324A07)\n"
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
           "  --help                show this text\n"
           "  --version             the version and the licence\n";
}

namespace {

// An option that takes a value: what it needs (said when the value is missing or
// bad) and how the value goes into the command line (false: a bad value).
struct ValueOption {
    const char* name;
    const char* needs;
    bool (*apply)(const char* value, SimCommandLine* out);
};

bool SetDouble(const char* value, double* field) {
    double d = 0.0;
    if (!ParseDouble(value, &d) || d < 0.0) return false;
    *field = d;
    return true;
}

constexpr long kMaxCount = 2147483647L;

const ValueOption kValueOptions[] = {
    {"tcp", "a port 0..65535",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, kMaxTcpPort, &c->tcpPort); }},
    {"id", "a text of at most 36 bytes",
     [](const char* v, SimCommandLine* c) {
         if (std::strlen(v) > static_cast<size_t>(kIdBytes)) return false;
         c->options.idText = v;
         return true;
     }},
    {"id-hex", "at most 36 bytes in hex, none of them 00",
     [](const char* v, SimCommandLine* c) {
         const size_t n = std::strlen(v);
         if (n % 2 != 0 || n / 2 > static_cast<size_t>(kIdBytes)) return false;
         std::string bytes;
         for (size_t i = 0; i < n; i += 2) {
             const char pair[3] = {v[i], v[i + 1], '\0'};
             char* end = nullptr;
             const long b = std::strtol(pair, &end, 16);
             if (end != pair + 2 || b <= 0 || !std::isxdigit(static_cast<unsigned char>(pair[0])))
                 return false;
             bytes.push_back(static_cast<char>(b));
         }
         c->options.idText = bytes;
         return true;
     }},
    {"gloss", "a number >= 0",
     [](const char* v, SimCommandLine* c) { return SetDouble(v, &c->options.target.gloss); }},
    {"dir-gain", "a number >= 0",
     [](const char* v, SimCommandLine* c) { return SetDouble(v, &c->options.target.dirPerPower); }},
    {"dif-gain", "a number >= 0",
     [](const char* v, SimCommandLine* c) { return SetDouble(v, &c->options.target.difPerPower); }},
    {"ref-gain", "a number >= 0",
     [](const char* v, SimCommandLine* c) { return SetDouble(v, &c->options.target.refPerPower); }},
    {"swing", "a number >= 0",
     [](const char* v, SimCommandLine* c) { return SetDouble(v, &c->options.target.profileSwing); }},
    {"temp", "a number 0..65535",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, 65535, &c->options.target.temperature); }},
    {"noise", "a number 0..1000",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, 1000, &c->options.target.noise); }},
    {"seed", "a number >= 0",
     [](const char* v, SimCommandLine* c) {
         int seed = 0;
         if (!ParseInt(v, 0, kMaxCount, &seed)) return false;
         c->options.target.seed = static_cast<uint32_t>(seed);
         return true;
     }},
    {"stream-interval", "1..60000 ms",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 1, 60000, &c->options.streamIntervalMs); }},
    {"answer-first", "a count >= 0",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, kMaxCount, &c->options.answerFirst); }},
    {"drop", "a command code 0..65535",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, 65535, &c->options.dropCommand); }},
    {"wrong-echo", "a word number 1..17",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 1, 17, &c->options.wrongEchoWord); }},
    {"split", "BYTES[,GAP_MS] with BYTES >= 1",
     [](const char* v, SimCommandLine* c) {
         SimOptions& o = c->options;
         return ParsePair(v, &o.splitAt, &o.splitGapMs, 1024, 60000) && o.splitAt >= 1;
     }},
    {"extra", "a count 0..1024",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, 1024, &c->options.extraBytes); }},
    {"stray", "COUNT[,MS] with MS >= 1",
     [](const char* v, SimCommandLine* c) {
         SimOptions& o = c->options;
         return ParsePair(v, &o.strayBytes, &o.strayIntervalMs, 1024, 60000) && o.strayIntervalMs >= 1;
     }},
    {"close-after", "a count >= 0",
     [](const char* v, SimCommandLine* c) {
         return ParseInt(v, 0, kMaxCount, &c->options.closeAfterFrames);
     }},
    {"delay", "0..600000 ms",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, 600000, &c->options.delayMs); }},
    {"eeprom-busy", "0..600000 ms",
     [](const char* v, SimCommandLine* c) { return ParseInt(v, 0, 600000, &c->options.eepromBusyMs); }},
    {"trace", "a file name",
     [](const char* v, SimCommandLine* c) {
         if (*v == '\0') return false;
         c->options.tracePath = v;
         return true;
     }},
};

const char* const kFlags[] = {"pty", "silent", "close-mid-frame", "resync"};

// --wrong-echo takes its word only when one follows (a value that is not an option);
// the parser knows no optional values, so the word is joined to the option here.
QStringList JoinOptionalValues(int argc, const char* const* argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (i > 0 && arg == QLatin1String("--wrong-echo")) {
            const bool word = i + 1 < argc && argv[i + 1][0] != '-';
            args << QStringLiteral("--wrong-echo=") +
                        (word ? QString::fromLocal8Bit(argv[++i]) : QStringLiteral("1"));
        } else {
            args << arg;
        }
    }
    return args;
}

} // namespace

int ParseSimCommandLine(int argc, const char* const* argv, SimCommandLine* out, std::string* error) {
    auto fail = [error](const std::string& msg) {
        *error = msg;
        return -1;
    };
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const char* flag : kFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(flag)));
    for (const ValueOption& v : kValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(v.name), QString(), QStringLiteral("VALUE")));

    if (!parser.parse(JoinOptionalValues(argc, argv))) {
        // a value option at the end without its value, or an option nobody knows
        for (const ValueOption& v : kValueOptions) {
            const QString missing =
                QStringLiteral("Missing value after '--%1'.").arg(QString::fromLatin1(v.name));
            if (parser.errorText() == missing ||
                parser.errorText() ==
                    QStringLiteral("Missing value after '-%1'.").arg(QString::fromLatin1(v.name)))
                return fail(std::string("korvex-sim: --") + v.name + " needs " + v.needs);
        }
        const QStringList unknown = parser.unknownOptionNames();
        const std::string name =
            unknown.isEmpty() ? parser.errorText().toStdString() : "--" + unknown.first().toStdString();
        return fail("korvex-sim: unknown option '" + name + "' (see --help)");
    }
    if (!parser.positionalArguments().isEmpty())
        return fail("korvex-sim: unknown option '" + parser.positionalArguments().first().toStdString() +
                    "' (see --help)");

    out->help = parser.isSet(QStringLiteral("help"));
    out->pty = parser.isSet(QStringLiteral("pty"));
    SimOptions& o = out->options;
    o.silent = parser.isSet(QStringLiteral("silent"));
    o.closeMidFrame = parser.isSet(QStringLiteral("close-mid-frame"));
    o.resync = parser.isSet(QStringLiteral("resync"));
    for (const ValueOption& v : kValueOptions) {
        const QString name = QString::fromLatin1(v.name);
        if (!parser.isSet(name)) continue;
        const std::string value = parser.value(name).toLocal8Bit().toStdString();
        if (!v.apply(value.c_str(), out))
            return fail(std::string("korvex-sim: --") + v.name + " needs " + v.needs);
    }
    if (!out->help && out->tcpPort < 0 && !out->pty)
        return fail("korvex-sim: give --tcp PORT and/or --pty (see --help)");
    if (o.closeMidFrame && o.closeAfterFrames < 0)
        return fail("korvex-sim: --close-mid-frame needs --close-after N");
    return 0;
}

} // namespace sim
