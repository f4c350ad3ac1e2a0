// The command line of korvex: the command, the link and the command's options.
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/korvex.h"
#include "cli/publish.h"
#include "link/com232.h"
#include "link/trace.h"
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
                         "\n"
                         "korvex COMMAND --help shows a command's options. Exit status: 0 done,\n"
                         "1 the sensor did not answer or refused (the step on stderr), 2 bad usage or a\n"
                         "bad file.\n";

const CommandHelp* FindCommand(const char* name) {
    for (const CommandHelp& c : kCommands)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

void PrintHelp(const CommandHelp& c) {
    std::printf("Usage: %s\n%s\nLink:\n%s", c.synopsis, c.text, kLinkUsage);
}

bool ParseSeconds(const char* text, double* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(v >= 0.0 && v <= kMaxIntervalS)) return false;
    *out = v;
    return true;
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

bool CopyArg(char* out, size_t size, const char* text) {
    if (text == nullptr || std::strlen(text) >= size) return false;
    std::snprintf(out, size, "%s", text);
    return true;
}

// Returns kExitOk when the command may run, else the status to end with.
int ParseArguments(int argc, char** argv, const CommandHelp& c) {
    bool haveLink = false;
    bool haveBaud = false;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const bool takesValue = std::strcmp(arg, "--tcp") == 0 || std::strcmp(arg, "--com") == 0 ||
                                std::strcmp(arg, "--baud") == 0 || std::strcmp(arg, "--trace") == 0 ||
                                std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--count") == 0 ||
                                std::strcmp(arg, "--interval") == 0 || std::strcmp(arg, "--format") == 0;
        if (takesValue && value == nullptr) {
            CliError("%s needs a value (korvex %s --help)", arg, c.name);
            return kExitUsage;
        }
        long n = 0;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintHelp(c);
            return -1;
        } else if (std::strcmp(arg, "--tcp") == 0) {
            if (haveLink || !ParseTcp(value)) {
                CliError(haveLink ? "give one link: --tcp or --com" : "--tcp wants HOST:PORT, not \"%s\"",
                         value);
                return kExitUsage;
            }
            LinkKind = kLinkKindTcp;
            haveLink = true;
        } else if (std::strcmp(arg, "--com") == 0) {
            if (haveLink || !ParseLong(value, 1, kMaxComPort, &n)) {
                CliError(haveLink ? "give one link: --tcp or --com"
                                  : "--com wants a port number 1 to 64, not \"%s\"",
                         value);
                return kExitUsage;
            }
            LinkKind = kLinkKindRs232;
            ComPort = static_cast<uint16_t>(n);
            haveLink = true;
        } else if (std::strcmp(arg, "--baud") == 0) {
            if (!ParseBaud(value, &BaudCode)) {
                CliError("--baud wants 9600, 19200, 38400, 57600 or 115200, not \"%s\"", value);
                return kExitUsage;
            }
            haveBaud = true;
        } else if (std::strcmp(arg, "--trace") == 0) {
            if (!CopyArg(Cli.trace, sizeof Cli.trace, value)) {
                CliError("the trace file name is too long");
                return kExitUsage;
            }
        } else if (std::strcmp(arg, "--eeprom") == 0 &&
                   (std::strcmp(c.name, "get") == 0 || std::strcmp(c.name, "send") == 0)) {
            Cli.eeprom = 1;
            continue;
        } else if (std::strcmp(arg, "-o") == 0 && std::strcmp(c.name, "get") == 0) {
            if (!CopyArg(Cli.file, sizeof Cli.file, value)) {
                CliError("the file name is too long");
                return kExitUsage;
            }
        } else if (std::strcmp(arg, "--count") == 0 && std::strcmp(c.name, "read") == 0) {
            if (!ParseLong(value, 1, kMaxReadCount, &n)) {
                CliError("--count wants a number 1 to %ld, not \"%s\"", kMaxReadCount, value);
                return kExitUsage;
            }
            Cli.count = static_cast<int32_t>(n);
        } else if (std::strcmp(arg, "--reconnect") == 0 && std::strcmp(c.name, "read") == 0) {
            Cli.reconnect = 1;
            continue;
        } else if (std::strcmp(arg, "--give-up") == 0 && std::strcmp(c.name, "read") == 0) {
            if (!ParseSeconds(value, &Cli.giveUpS)) {
                CliError("--give-up wants seconds 0 to 86400, not \"%s\"", value);
                return kExitUsage;
            }
        } else if (std::strcmp(arg, "--interval") == 0 && std::strcmp(c.name, "read") == 0) {
            if (!ParseSeconds(value, &Cli.intervalS)) {
                CliError("--interval wants seconds 0 to 86400, not \"%s\"", value);
                return kExitUsage;
            }
        } else if (std::strcmp(arg, "--format") == 0 && std::strcmp(c.name, "read") == 0) {
            const int format = DataFormatByName(value);
            if (format < 0) {
                CliError("--format wants tsv, csv or jsonl, not \"%s\"", value);
                return kExitUsage;
            }
            Cli.format = static_cast<uint16_t>(format);
        } else if (std::strcmp(c.name, "publish") == 0 && (n = ParsePublishOption(arg, value)) != 0) {
            if (n < 0) return kExitUsage;
            if (n == 1) continue;
        } else if (arg[0] != '-' && std::strcmp(c.name, "send") == 0 && Cli.file[0] == '\0') {
            if (!CopyArg(Cli.file, sizeof Cli.file, arg)) {
                CliError("the file name is too long");
                return kExitUsage;
            }
            continue;
        } else {
            CliError("%s: unknown option \"%s\" (korvex %s --help)", c.name, arg, c.name);
            return kExitUsage;
        }
        ++i; // the value
    }
    if (!haveLink) {
        CliError("%s: give the link, --tcp HOST:PORT or --com N (korvex %s --help)", c.name, c.name);
        return kExitUsage;
    }
    if (haveBaud && LinkKind != kLinkKindRs232) {
        CliError("--baud goes with --com only");
        return kExitUsage;
    }
    if (std::strcmp(c.name, "publish") == 0 && CheckPublishRequest() != kExitOk) return kExitUsage;
    if ((std::strcmp(c.name, "get") == 0 || std::strcmp(c.name, "send") == 0) && Cli.file[0] == '\0') {
        CliError(std::strcmp(c.name, "get") == 0 ? "get: give the file to write, -o FILE"
                                                 : "send: give the parameter file to send");
        return kExitUsage;
    }
    return kExitOk;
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
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kOverview, argc < 2 ? stderr : stdout);
        return argc < 2 ? kExitUsage : kExitOk;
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
    const int parsed = ParseArguments(argc, argv, *command);
    if (parsed < 0) return kExitOk; // --help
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
    CloseLink();
    CloseLinkTrace();
    // A trace that was asked for and lost is a bad file.
    if (LinkTraceFailed && status == kExitOk) status = kExitUsage;
    return status;
}
