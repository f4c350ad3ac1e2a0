// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-sim: the simulated sensor as a program (see --help).
#include "sim_cli.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include "link/version.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("korvex-sim %s\n%s", KORVEX_VERSION, kLicenceText);
        return 0;
    }
    sim::SimCommandLine cl;
    std::string error;
    if (sim::ParseSimCommandLine(argc, argv, &cl, &error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(sim::SimUsage(), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    sim::SimSensor sensor(cl.options);
    if (cl.pty) {
        const char* path = sensor.OpenPty();
        if (!path) {
            std::fprintf(stderr, "korvex-sim: cannot open a pseudo-terminal\n");
            return 1;
        }
        std::printf("%s\n", path);
    }
    if (cl.tcpPort >= 0) {
        const int port = sensor.ListenTcp(cl.tcpPort);
        if (port < 0) {
            std::fprintf(stderr, "korvex-sim: cannot listen on 127.0.0.1:%d\n", cl.tcpPort);
            return 1;
        }
        std::printf("tcp 127.0.0.1 %d\n", port);
    }
    std::fflush(stdout);
    return app.exec();
}
