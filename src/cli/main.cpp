// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of korvex: the command, the link and the command's options.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/command_words.h"
#include "cli/korvex.h"
#include "cli/publish.h"
#include "link/com232.h"
#include "link/trace.h"
#include "link/version.h"
#include "monrec/dataformats.h"

namespace {

constexpr int kMaxComPort = 64;
constexpr long kMaxTcpPortNumber = 65535;
constexpr long kMaxReadCount = 1000000;
constexpr double kMaxIntervalS = 86400.0; // one day
constexpr double kDefaultIntervalS = 1.0;
const char kTraceVariable[] = "KORVEX_TRACE";

const char kLinkUsage[] =
    "  --tcp HOST:PORT     the sensor's TCP/IP interface\n"
    "  --com N             serial port N (1 = COM1; KORVEX_COM<N>=DEVICE puts a device "
    "behind it)\n"
    "  --baud RATE         serial rate: 9600, 19200 (default), 38400, 57600 or 115200\n"
    "  --trace FILE        every request and answer into FILE (also KORVEX_TRACE=FILE)\n"
    "  --help              this text\n";

struct CommandHelp {
    const char* name;
    const char* synopsis;
    const char* text;
};

const CommandHelp kCommands[] = {
    {"identify", "korvex identify --tcp HOST:PORT | --com N [--baud RATE]",
     "Connects and prints the sensor's identification text.\n"},
    {"get", "korvex get [--eeprom] --tcp HOST:PORT | --com N [--baud RATE] -o FILE",
     "Reads the 16 parameters and the 31 rows of the teach table from the sensor's RAM\n"
     "(--eeprom: the sensor first loads its stored set) into FILE, a parameter file\n"
     "the program loads.\n"
     "  -o FILE             the parameter file to write\n"
     "  --eeprom            the set stored in the sensor's EEPROM\n"},
    {"send", "korvex send [--eeprom] --tcp HOST:PORT | --com N [--baud RATE] FILE",
     "Writes the parameter file FILE to the sensor's RAM (--eeprom: and has the\n"
     "sensor store it). A file that is not a whole parameter file is refused before\n"
     "anything is sent.\n"
     "  --eeprom            store the set in the sensor's EEPROM too\n"},
    {"read",
     "korvex read [--count N] [--interval S] [--format F] [--reconnect [--give-up S]] --tcp HOST:PORT | "
     "--com N [--baud RATE]",
     "Requests N data frames (default 1), one every S seconds (default 1), and prints\n"
     "them as lines of the record file, its header first.\n"
     "  --count N           frames to read (1 to 1000000)\n"
     "  --interval S        seconds from one request to the next (0 to 86400)\n"
     "  --format F          tsv: the record file's lines (default); csv: a header row, ISO 8601\n"
     "                      times with the UTC offset, RFC 4180; jsonl: one JSON object a frame\n"
     "  --reconnect         a lost sensor is tried again on the same link, every second\n"
     "                      at first, at most every 10 s; one line on stderr per outage,\n"
     "                      the frames go on when the same sensor answers\n"
     "  --give-up S         with --reconnect: status 1 after S seconds without the sensor\n"
     "                      (0 to 86400; default: never)\n"},
    {"publish",
     "korvex publish --tcp HOST:PORT | --com N [--baud RATE] --mqtt HOST:PORT --topic PREFIX\n"
     "       [--qos 0|1] [--interval S] [--count N] [--client-id ID] [--username U --password-file F]\n"
     "       [--cafile F] [--queue N] [--reconnect]",
     "Requests a data frame every S seconds (default 1) and publishes each as one JSON\n"
     "object (as read --format jsonl writes it) on PREFIX/data of an MQTT broker, until\n"
     "stopped (SIGINT, SIGTERM) or N frames are published. PREFIX/status is retained:\n"
     "\"online\" while connected, \"offline\" as the broker's last will and at the end;\n"
     "PREFIX/identity holds the sensor's identification. While the broker is away the\n"
     "frames wait in a queue and korvex connects again by itself; frames that find\n"
     "the queue full are dropped, counted and said on stderr.\n"
     "  --mqtt HOST:PORT    the broker\n"
     "  --topic PREFIX      the topics' common start, e.g. plant/line1/korvex\n"
     "  --qos 0|1           of the data messages (default 1: the broker acknowledges each)\n"
     "  --interval S        seconds from one request to the next (0 to 86400)\n"
     "  --count N           end after N frames\n"
     "  --client-id ID      the client's name at the broker (default: one the library makes)\n"
     "  --username U        log in as U, with the password from the first line of\n"
     "  --password-file F   F (never on the command line)\n"
     "  --cafile F          TLS, with the broker's certificate checked against the CA file F\n"
     "  --queue N           frames kept while the broker is away (default 10000)\n"
     "  --reconnect         when the sensor stops answering, connect to it again every second\n"
     "  --modbus [HOST:]PORT  serve the frames to Modbus TCP clients as well (korvex serve --help)\n"},
    {"serve",
     "korvex serve --tcp HOST:PORT | --com N [--baud RATE] --modbus [HOST:]PORT [--interval S] [--reconnect]",
     "Requests a data frame every S seconds (default 0.1) and serves the last one to\n"
     "Modbus TCP clients (a PLC), read-only, any unit id, until stopped (SIGINT, SIGTERM).\n"
     "A write is refused with exception 1 (illegal function). 0-based addresses:\n"
     "Input registers (function 4; 30001 + address):\n"
     "  0 frame counter (+1 a frame, wraps at 65535: the heartbeat)\n"
     "  1 link state (0 not connected, 1 connected, 2 lost, 3 reconnecting)\n"
     "  2 age of the last frame in ms (65535 when older or none)\n"
     "  3 GF x 10, 4 GF RAW x 10, 5 PP x 10, 6 NORM, 7 INT, 8 CH_REF, 9 CH_DIR,\n"
     "  10 CH_DIF, 11 TEMP, 12 V-No, 13 TRIG\n"
     "  100 to 117: GF, GF RAW, PP, NORM, INT, CH_REF, CH_DIR, CH_DIF, TEMP as 32-bit\n"
     "  IEEE floats, two registers each, high word first (GF at 100 and 101)\n"
     "Discrete inputs (function 2; 10001 + address):\n"
     "  0 link connected, 1 values fresh (last frame under 1 s old), 2 acquisition\n"
     "  running, 3 an alarm open (the program's monitor; korvex raises none)\n"
     "  --modbus [HOST:]PORT  the server's address (a port alone: every address)\n"
     "  --interval S        seconds from one request to the next (0 to 86400)\n"
     "  --reconnect         when the sensor stops answering, connect to it again every second\n"},
};

const char kOverview[] = "Usage: korvex COMMAND [options]\n"
                         "The gloss sensor from a shell: identification, parameter backup and restore,\n"
                         "data frames.\n"
                         "\n"
                         "Commands:\n"
                         "  identify   print the sensor's identification\n"
                         "  get        parameters and teach table into a parameter file\n"
                         "  send       a parameter file into the sensor\n"
                         "  read       data frames as record-file lines\n"
                         "  publish    data frames on an MQTT broker\n"
                         "  serve      the last data frame to Modbus TCP clients\n"
                         "\n"
                         "korvex COMMAND --help shows a command's options, korvex --version the version\n"
                         "and the licence. Exit status: 0 done, 1 the sensor (or the broker) did not\n"
                         "answer or refused (the step on stderr), 2 bad usage, a bad file or output that\n"
                         "could not be written. A reader that closes the pipe ends korvex quietly, as it\n"
                         "ends cat.\n";

const CommandHelp* FindCommand(const char* name) {
    for (const CommandHelp& c : kCommands)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

void PrintHelp(const CommandHelp& c) {
    std::printf("Usage: %s\n%s\nLink:\n%s", c.synopsis, c.text, kLinkUsage);
}

// "HOST:PORT" into ServerName and TcpPort.
bool ParseTcp(const char* text) {
    const char* colon = text ? std::strrchr(text, ':') : nullptr;
    if (colon == nullptr || colon == text) return false;
    const size_t hostLen = static_cast<size_t>(colon - text);
    if (hostLen >= sizeof ServerName) return false;
    long port = 0;
    if (!ParseLong(colon + 1, 1, kMaxTcpPortNumber, &port)) return false;
    std::memcpy(ServerName, text, hostLen);
    ServerName[hostLen] = '\0';
    TcpPort = static_cast<int32_t>(port);
    return true;
}

bool ParseBaud(const char* text, uint16_t* code) {
    long rate = 0;
    if (!ParseLong(text, 1, 1000000, &rate)) return false;
    for (uint16_t c = 0; c <= 4; ++c)
        if (BaudRateOfCode(c) == rate) {
            *code = c;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// The options. Each takes its value (or its flag) and says on stderr what is
// wrong with it; it returns kExitOk, kExitUsage, or kHelpShown after --help.

constexpr int kHelpShown = -1;

const CommandHelp* gCommand = nullptr; // the command being parsed
bool gHaveLink = false;
bool gHaveBaud = false;

int TakeHelp(const char*, const char*) {
    PrintHelp(*gCommand);
    return kHelpShown;
}

int TakeTcp(const char* arg, const char* value) {
    if (gHaveLink) {
        CliError("give one link: --tcp or --com");
        return kExitUsage;
    }
    if (!ParseTcp(value)) {
        SayBadHostPort(arg, value, kMaxTcpPortNumber);
        return kExitUsage;
    }
    LinkKind = kLinkKindTcp;
    gHaveLink = true;
    return kExitOk;
}

int TakeCom(const char*, const char* value) {
    long n = 0;
    if (gHaveLink || !ParseLong(value, 1, kMaxComPort, &n)) {
        CliError(gHaveLink ? "give one link: --tcp or --com"
                           : "--com wants a port number 1 to 64, not \"%s\"",
                 value);
        return kExitUsage;
    }
    LinkKind = kLinkKindRs232;
    ComPort = static_cast<uint16_t>(n);
    gHaveLink = true;
    return kExitOk;
}

int TakeBaud(const char*, const char* value) {
    if (!ParseBaud(value, &BaudCode)) {
        CliError("--baud wants 9600, 19200, 38400, 57600 or 115200, not \"%s\"", value);
        return kExitUsage;
    }
    gHaveBaud = true;
    return kExitOk;
}

int TakeTrace(const char*, const char* value) {
    if (CopyArg(Cli.trace, sizeof Cli.trace, value)) return kExitOk;
    CliError("--trace: the file name is longer than %d bytes", kCliPathBytes - 1);
    return kExitUsage;
}

int TakeEeprom(const char*, const char*) {
    Cli.eeprom = 1;
    return kExitOk;
}

int TakeOutput(const char* arg, const char* value) {
    if (CopyArg(Cli.file, sizeof Cli.file, value)) return kExitOk;
    CliError("%s: the file name is longer than %d bytes", arg != nullptr ? arg : Cli.command,
             kCliPathBytes - 1);
    return kExitUsage;
}

int TakeCount(const char*, const char* value) {
    long n = 0;
    if (!ParseLong(value, 1, kMaxReadCount, &n)) {
        CliError("--count wants a number 1 to %ld, not \"%s\"", kMaxReadCount, value);
        return kExitUsage;
    }
    Cli.count = static_cast<int32_t>(n);
    return kExitOk;
}

int TakeReconnect(const char*, const char*) {
    Cli.reconnect = 1;
    return kExitOk;
}

int TakeGiveUp(const char*, const char* value) {
    if (ParseSeconds(value, &Cli.giveUpS)) return kExitOk;
    CliError("--give-up wants seconds 0 to 86400, not \"%s\"", value);
    return kExitUsage;
}

int TakeInterval(const char*, const char* value) {
    if (ParseSeconds(value, &Cli.intervalS)) return kExitOk;
    CliError("--interval wants seconds 0 to 86400, not \"%s\"", value);
    return kExitUsage;
}

int TakeFormat(const char*, const char* value) {
    const int format = DataFormatByName(value);
    if (format < 0) {
        CliError("--format wants tsv, csv or jsonl, not \"%s\"", value);
        return kExitUsage;
    }
    Cli.format = static_cast<uint16_t>(format);
    return kExitOk;
}

// Which commands take an option: bit i stands for kCommands[i].
constexpr unsigned kForGet = 1u << 1;
constexpr unsigned kForGetSend = 1u << 1 | 1u << 2;
constexpr unsigned kForRead = 1u << 3;
constexpr unsigned kForPublish = 1u << 4;
constexpr unsigned kForServe = 1u << 5;
constexpr unsigned kForAll = 0x3Fu;
static_assert(sizeof kCommands / sizeof kCommands[0] == 6, "a bit for each command");

struct Option {
    CliOption option;
    unsigned commands;
};

// A name may stand twice, for different commands (read --count, publish --count);
// korvex publish keeps its own options (kPublishOptions).
const Option kOptions[] = {
    {{"help", false, TakeHelp}, kForAll},
    {{"h", false, TakeHelp}, kForAll},
    {{"tcp", true, TakeTcp}, kForAll},
    {{"com", true, TakeCom}, kForAll},
    {{"baud", true, TakeBaud}, kForAll},
    {{"trace", true, TakeTrace}, kForAll},
    {{"eeprom", false, TakeEeprom}, kForGetSend},
    {{"o", true, TakeOutput}, kForGet},
    {{"count", true, TakeCount}, kForRead},
    {{"reconnect", false, TakeReconnect}, kForRead},
    {{"give-up", true, TakeGiveUp}, kForRead},
    {{"interval", true, TakeInterval}, kForRead},
    {{"format", true, TakeFormat}, kForRead},
};

unsigned CommandBit(const CommandHelp& c) {
    return 1u << (&c - kCommands);
}

// The option of that name the command takes; null when it takes none of that name.
const CliOption* FindOption(const QString& name, unsigned commands) {
    for (const Option& o : kOptions)
        if (name == QLatin1String(o.option.name) && (o.commands & commands) != 0) return &o.option;
    if ((commands & kForPublish) != 0)
        for (size_t i = 0; i < kPublishOptionCount; ++i)
            if (name == QLatin1String(kPublishOptions[i].name)) return &kPublishOptions[i];
    if ((commands & kForServe) != 0)
        for (size_t i = 0; i < kServeOptionCount; ++i)
            if (name == QLatin1String(kServeOptions[i].name)) return &kServeOptions[i];
    return nullptr;
}

// The option as it is written on the command line: "-o", "--tcp".
QByteArray Dashed(const QString& name) {
    return (name.size() == 1 ? "-" : "--") + name.toLocal8Bit();
}

int UnknownOption(const CommandHelp& c, const char* arg) {
    CliError("%s: unknown option \"%s\" (korvex %s --help)", c.name, arg, c.name);
    return kExitUsage;
}

// Every option any command takes is known to the parser, so an option another
// command takes is refused by its name, in the order the options came.
void AddOptions(QCommandLineParser* parser) {
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    QStringList added;
    const auto add = [&](const CliOption& o) {
        const QString name = QLatin1String(o.name);
        if (added.contains(name)) return;
        added << name;
        parser->addOption(o.takesValue ? QCommandLineOption(name, QString(), QStringLiteral("VALUE"))
                                       : QCommandLineOption(name));
    };
    for (const Option& o : kOptions)
        add(o.option);
    for (size_t i = 0; i < kPublishOptionCount; ++i)
        add(kPublishOptions[i]);
    for (size_t i = 0; i < kServeOptionCount; ++i)
        add(kServeOptions[i]);
}

// The options in the order they came, each with its value; a value missing at
// the end is said after what came before it.
int TakeOptions(const QCommandLineParser& parser, const CommandHelp& c) {
    QHash<QString, int> used; // values taken so far, by option
    for (const QString& name : parser.optionNames()) {
        const QByteArray arg = Dashed(name);
        const CliOption* any = FindOption(name, kForAll);
        const QStringList values = parser.values(name);
        if (any->takesValue && used.value(name) >= values.size()) {
            CliError("%s needs a value (korvex %s --help)", arg.constData(), c.name);
            return kExitUsage;
        }
        const CliOption* option = FindOption(name, CommandBit(c));
        if (option == nullptr) return UnknownOption(c, arg.constData());
        // file names are UTF-8 inside the program, on every system
        const QByteArray value = any->takesValue ? values[used[name]++].toUtf8() : QByteArray();
        const int status = option->take(arg.constData(), any->takesValue ? value.constData() : nullptr);
        if (status != kExitOk) return status;
    }
    return kExitOk;
}

// What the command needs besides its options.
int CheckRequest(const CommandHelp& c) {
    if (!gHaveLink) {
        CliError("%s: give the link, --tcp HOST:PORT or --com N (korvex %s --help)", c.name, c.name);
        return kExitUsage;
    }
    if (gHaveBaud && LinkKind != kLinkKindRs232) {
        CliError("--baud goes with --com only");
        return kExitUsage;
    }
    if (std::strcmp(c.name, "publish") == 0 && CheckPublishRequest() != kExitOk) return kExitUsage;
    if (std::strcmp(c.name, "serve") == 0 && CheckServeRequest() != kExitOk) return kExitUsage;
    if ((std::strcmp(c.name, "get") == 0 || std::strcmp(c.name, "send") == 0) && Cli.file[0] == '\0') {
        CliError(std::strcmp(c.name, "get") == 0 ? "get: give the file to write, -o FILE"
                                                 : "send: give the parameter file to send");
        return kExitUsage;
    }
    return kExitOk;
}

// Returns kExitOk when the command may run, kHelpShown after --help, else the
// status to end with.
int ParseArguments(int argc, char** argv, const CommandHelp& c) {
    gCommand = &c;
    QCommandLineParser parser;
    AddOptions(&parser);
    QStringList args = CommandWords(argc, argv);
    args.removeAt(1); // the command's name
    const bool parsed = parser.parse(args);
    if (!parser.unknownOptionNames().isEmpty())
        return UnknownOption(c, Dashed(parser.unknownOptionNames().first()).constData());
    const int taken = TakeOptions(parser, c);
    if (taken != kExitOk) return taken;
    if (!parsed) { // a flag given a value: --eeprom=1
        CliError("%s: %s (korvex %s --help)", c.name, parser.errorText().toLocal8Bit().constData(), c.name);
        return kExitUsage;
    }
    // send takes its file as the one word that is no option
    for (const QString& word : parser.positionalArguments()) {
        const QByteArray arg = word.toUtf8();
        if (std::strcmp(c.name, "send") != 0 || arg.startsWith('-') || Cli.file[0] != '\0')
            return UnknownOption(c, arg.constData());
        if (TakeOutput(nullptr, arg.constData()) != kExitOk) return kExitUsage;
    }
    return CheckRequest(c);
}

const char* gTracePath = nullptr;

int OpenTrace() {
    const char* path = Cli.trace[0] != '\0' ? Cli.trace : std::getenv(kTraceVariable);
    if (path == nullptr || path[0] == '\0') return kExitOk;
    if (OpenLinkTrace(path) < 0) {
        CliError("cannot write the trace file %s: %s", path, std::strerror(errno));
        return kExitUsage;
    }
    gTracePath = path;
    // Said when it happens: the command goes on without its trace.
    LinkTraceFailedReaction = [] {
        CliError("cannot write the trace file %s: %s; the trace ends here", gTracePath,
                 std::strerror(LinkTraceError));
    };
    return kExitOk;
}

} // namespace

bool ParseSeconds(const char* text, double* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(v >= 0.0 && v <= kMaxIntervalS)) return false;
    *out = v;
    return true;
}

bool CopyArg(char* out, size_t size, const char* text) {
    if (text == nullptr || std::strlen(text) >= size) return false;
    std::snprintf(out, size, "%s", text);
    return true;
}

void SayBadHostPort(const char* arg, const char* value, long maxPort) {
    const char* colon = std::strrchr(value, ':');
    long port = 0;
    char* end = nullptr;
    if (colon != nullptr && colon != value && colon[1] != '\0') port = std::strtol(colon + 1, &end, 10);
    if (end != nullptr && *end == '\0' && (port < 1 || port > maxPort))
        CliError("%s: the port %s is out of range (1 to %ld) in \"%s\"", arg, colon + 1, maxPort, value);
    else
        CliError("%s wants HOST:PORT, not \"%s\"", arg, value);
}

bool ParseLong(const char* text, long lo, long hi, long* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int main(int argc, char** argv) {
#ifdef _WIN32
    // The lines go out as they are: a text-mode stdout would make each CR LF of a record
    // line CR CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kOverview, argc < 2 ? stderr : stdout);
        return FinishOutput(argc < 2 ? kExitUsage : kExitOk);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("korvex %s\n%s", KORVEX_VERSION, kLicenceText);
        return FinishOutput(kExitOk);
    }
    const CommandHelp* command = FindCommand(argv[1]);
    if (command == nullptr) {
        CliError("unknown command \"%s\" (korvex --help)", argv[1]);
        return kExitUsage;
    }
    std::snprintf(Cli.command, sizeof Cli.command, "%s", command->name);
    Cli.count = 1;
    Cli.intervalS = kDefaultIntervalS;
    BaudCode = 1; // 19200 baud, as the program starts
    Pub.qos = 1;
    Pub.queueFrames = kDefaultQueueFrames;
    if (std::strcmp(command->name, "serve") == 0) Cli.intervalS = kServeIntervalS;
    const int parsed = ParseArguments(argc, argv, *command);
    if (parsed == kHelpShown) return FinishOutput(kExitOk);
    if (parsed != kExitOk) return parsed;
    if (OpenTrace() != kExitOk) return kExitUsage;

    QCoreApplication app(argc, argv); // event processing for the sockets and the serial port
    int status = kExitUsage;
    if (std::strcmp(command->name, "identify") == 0)
        status = RunIdentify();
    else if (std::strcmp(command->name, "get") == 0)
        status = RunGet();
    else if (std::strcmp(command->name, "send") == 0)
        status = RunSend();
    else if (std::strcmp(command->name, "read") == 0)
        status = RunRead();
    else if (std::strcmp(command->name, "publish") == 0)
        status = RunPublish();
    else if (std::strcmp(command->name, "serve") == 0)
        status = RunServe();
    CloseLink();
    CloseLinkTrace();
    // A trace that was asked for and lost is a bad file.
    if (LinkTraceFailed && status == kExitOk) status = kExitUsage;
    return FinishOutput(status);
}
