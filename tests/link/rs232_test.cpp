// SPDX-License-Identifier: GPL-3.0-or-later
// Serial ports of the platform layer, against the simulated sensor on a pseudo-terminal.
#include "ui/rs232.h"

#include "pump.h"
#include "sim_sensor.h"

#include <gtest/gtest.h>

#include <QLockFile>

#include <pty.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPort = 9;              // any number; the pty is put behind it
constexpr unsigned kNobodyId = 65534; // user and group "nobody"
constexpr int kChildCannotDropRoot = 2;
constexpr int kChildOpened = 3;

std::string Device(int port) {
    char buf[260];
    ComPortDeviceName(port, buf, sizeof buf);
    return buf;
}

TEST(ComPortNames, NumbersMapToDevicesAndOverridesWin) {
    struct {
        int port;
        const char* device;
    } cases[] = {{1, "/dev/ttyS0"},
                 {16, "/dev/ttyS15"},
                 {17, "/dev/ttyUSB0"},
                 {32, "/dev/ttyUSB15"},
                 {33, "/dev/ttyACM0"},
                 {48, "/dev/ttyACM15"},
                 {49, ""},
                 {0, ""},
                 {65, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Device(c.port), c.device) << c.port;

    ::setenv("KORVEX_COM3", "/tmp/from-env", 1);
    EXPECT_EQ(Device(3), "/tmp/from-env");
    SetComPortDevice(3, "/tmp/from-call");
    EXPECT_EQ(Device(3), "/tmp/from-call");
    SetComPortDevice(3, nullptr);
    ::unsetenv("KORVEX_COM3");
    EXPECT_EQ(Device(3), "/dev/ttyS2");
}

TEST(ComPortOpen, ErrorsByCause) {
    SetComPortDevice(5, "/dev/korvex-no-such-device");
    EXPECT_EQ(OpenComConfig(0, "", 19200, 0, 8, 1, 1024, 1024), COM_ERR_INVALID_PORT);
    EXPECT_EQ(OpenComConfig(kMaxComPorts + 1, "", 19200, 0, 8, 1, 1024, 1024), COM_ERR_INVALID_PORT);
    EXPECT_EQ(OpenComConfig(5, "", 19200, 0, 8, 1, 1024, 1024), COM_ERR_NO_PORT_FOUND);
    EXPECT_EQ(OpenComConfig(49, "", 19200, 0, 8, 1, 1024, 1024), COM_ERR_NO_PORT_FOUND);
    EXPECT_EQ(OpenComConfig(5, "", 19200, 7, 8, 1, 1024, 1024), COM_ERR_INVALID_PARAMETER);
    EXPECT_EQ(OpenComConfig(5, "", 19200, 0, 9, 1, 1024, 1024), COM_ERR_INVALID_PARAMETER);
    SetComPortDevice(5, nullptr);
    // A port that is not open
    EXPECT_EQ(GetInQLen(6), COM_ERR_PORT_NOT_OPEN);
    EXPECT_EQ(ComWrt(6, "x", 1), COM_ERR_PORT_NOT_OPEN);
    EXPECT_EQ(ComRd(6, nullptr, 1), COM_ERR_PORT_NOT_OPEN);
    EXPECT_EQ(FlushInQ(6), COM_ERR_PORT_NOT_OPEN);
    EXPECT_EQ(CloseCom(6), 0);
    EXPECT_EQ(CloseCom(0), COM_ERR_INVALID_PORT);
}

// A device the user may not open. Root opens everything, so as root the open
// runs in a child that has become an unprivileged user first.
TEST(ComPortOpen, AccessDeniedCannotOpen) {
    char path[] = "/tmp/korvex-denied-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ::chmod(path, 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(OpenComConfig(5, path, 19200, 0, 8, 1, 1024, 1024), COM_ERR_CANNOT_OPEN);
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0)
                ::_exit(kChildCannotDropRoot);
            const int result = OpenComConfig(5, path, 19200, 0, 8, 1, 1024, 1024);
            ::_exit(result == COM_ERR_CANNOT_OPEN ? 0 : kChildOpened);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << kChildCannotDropRoot << ": could not become nobody, "
                                          << kChildOpened << ": opened or failed otherwise";
    }
    ::unlink(path);
}

// The lock file QSerialPort takes for a device before it opens it: in the lock
// folder, named after the whole path.
std::string SerialLockPath(const std::string& device) {
    std::string name = device;
    std::replace(name.begin(), name.end(), '/', '_');
    return "/var/lock/LCK.." + name;
}

// Why an opening failed, told apart as the operator must hear it: a device the
// user may not open is "no permission" (and gets the hint on the group) whether
// or not another program's lock is on it; a device the user may open that another
// program has locked is "in use". The lock is this test's own, held while the
// opening runs in a child (as nobody when the test runs as root, who may open
// anything); that the lock really stops an opening shows in the "in use" case.
TEST(ComPortOpen, APortNotPermittedIsNoPermissionEvenWhenAnotherProgramHoldsItsLock) {
    char folder[] = "/tmp/korvex-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::chmod(folder, 0755);
    const bool root = ::geteuid() == 0;
    struct {
        const char* what;
        mode_t mode;
        bool locked;
        int failure;
    } const cases[] = {
        {"not permitted", 0, false, COM_FAIL_PERMISSION},
        {"not permitted, locked by another program", 0, true, COM_FAIL_PERMISSION},
        {"permitted, locked by another program", 0600, true, COM_FAIL_IN_USE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string device = std::string(folder) + "/port-" + std::to_string(&c - cases);
        const int fd = ::open(device.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        if (root) {
            ASSERT_EQ(::chown(device.c_str(), kNobodyId, kNobodyId), 0);
        }
        ::chmod(device.c_str(), c.mode);
        QLockFile lock(QString::fromStdString(SerialLockPath(device)));
        if (c.locked) {
            ASSERT_TRUE(lock.tryLock(0)) << SerialLockPath(device);
        }

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (root &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0)) {
                ::_exit(100);
            }
            const int result = OpenComConfig(5, device.c_str(), 19200, 0, 8, 1, 1024, 1024);
            // the failure, and whether the hint on the group follows it
            ::_exit(result == COM_ERR_CANNOT_OPEN ? ComPortOpenFailure(5) * 10 + ComPortAccessDenied(5) : 99);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.failure * 10 + (c.failure == COM_FAIL_PERMISSION ? 1 : 0))
            << "failure*10+denied; 99: opened or another error, 100: could not become nobody";
        if (c.locked) lock.unlock();
        ::unlink(device.c_str());
    }
    ::rmdir(folder);
}

class PtyPort : public ::testing::Test {
  protected:
    sim::SimSensor sensor;
    void SetUp() override {
        const char* path = sensor.OpenPty();
        ASSERT_NE(path, nullptr);
        SetComPortDevice(kPort, path);
        ASSERT_EQ(OpenComConfig(kPort, "", 19200, 0, 8, 1, 1024, 1024), 0);
        ASSERT_EQ(SetComTime(kPort, 0.3), 0);
        ASSERT_EQ(SetCTSMode(kPort, 0), 0);
    }
    void TearDown() override {
        CloseCom(kPort);
        SetComPortDevice(kPort, nullptr);
    }
    static void Request(uint8_t* f, uint16_t cmd) {
        std::memset(f, 0, 36);
        f[1] = 0x55;
        f[3] = static_cast<uint8_t>(cmd);
    }
};

TEST_F(PtyPort, WriteReportsBytesSentAndAnswerArrivesDuringEvents) {
    uint8_t req[36];
    Request(req, 7);
    EXPECT_EQ(ComWrt(kPort, req, 36), 36);
    ASSERT_TRUE(PumpUntil([]() { return GetInQLen(kPort) >= 36; }, 2.0));
    uint8_t rx[64];
    EXPECT_EQ(ComRd(kPort, rx, 36), 36);
    EXPECT_EQ(0, std::memcmp(rx, "KORVEX-2DEV SIM V4.8", 20));
    EXPECT_EQ(GetInQLen(kPort), 0);
    EXPECT_EQ(sensor.RequestCommands(), std::vector<uint16_t>{7});
}

TEST_F(PtyPort, FlushDropsWhatWaitsAndReadWaitsOnlyTheTimeOut) {
    const uint8_t stray[5] = {1, 2, 3, 4, 5};
    sensor.SendRaw(stray, 5);
    ASSERT_TRUE(PumpUntil([]() { return GetInQLen(kPort) == 5; }, 2.0));
    EXPECT_EQ(FlushInQ(kPort), 0);
    EXPECT_EQ(GetInQLen(kPort), 0);
    sensor.SendRaw(stray, 3);
    PumpUntil([]() { return GetInQLen(kPort) == 3; }, 2.0);
    uint8_t rx[8];
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ComRd(kPort, rx, 8), 3); // the missing five never come
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(PtyPort, InputQueueHoldsAtMostItsSizeAndKeepsTheRest) {
    std::vector<uint8_t> lots(1500);
    for (size_t i = 0; i < lots.size(); ++i)
        lots[i] = static_cast<uint8_t>(i);
    sensor.SendRaw(lots.data(), static_cast<int>(lots.size()));
    ASSERT_TRUE(PumpUntil([]() { return GetInQLen(kPort) >= 1024; }, 20.0));
    PumpFor(0.05); // more would come now
    EXPECT_EQ(GetInQLen(kPort), 1024);
    std::vector<uint8_t> rx(1500);
    EXPECT_EQ(ComRd(kPort, rx.data(), 1024), 1024);
    ASSERT_TRUE(PumpUntil([]() { return GetInQLen(kPort) == 476; }, 2.0));
    EXPECT_EQ(ComRd(kPort, rx.data() + 1024, 476), 476);
    EXPECT_EQ(rx, lots);
}

TEST_F(PtyPort, OtherSideClosingClosesThePort) {
    sensor.CloseClient();
    ASSERT_TRUE(PumpUntil([]() { return GetInQLen(kPort) == COM_ERR_PORT_NOT_OPEN; }, 2.0));
    uint8_t req[36];
    Request(req, 5);
    EXPECT_EQ(ComWrt(kPort, req, 36), COM_ERR_PORT_NOT_OPEN);
}

} // namespace

// The selector's list: numbers with a present device first, named after it,
// then the plain numbers 1..16 that have none; a device that is not there is no device.
TEST(ComPortList, PresentDevicesComeFirstWithTheirNames) {
    int master = -1, slave = -1;
    char pts[128] = "";
    ASSERT_EQ(::openpty(&master, &slave, pts, nullptr, nullptr), 0);
    SetComPortDevice(20, pts);
    SetComPortDevice(3, pts);
    SetComPortDevice(5, "/dev/korvex-no-such-device");
    ComPortEntry list[kMaxComPorts + kComListPlainPorts];
    const int n = ComPortCatalogue(list, kMaxComPorts + kComListPlainPorts);
    SetComPortDevice(20, nullptr);
    SetComPortDevice(3, nullptr);
    SetComPortDevice(5, nullptr);
    ::close(slave);
    ::close(master);

    const std::string name = std::string(pts).substr(5); // "pts/N"
    ASSERT_GE(n, 2 + 15);
    int firstPlain = 0;
    while (firstPlain < n && list[firstPlain].present)
        ++firstPlain;
    std::map<int, std::string> present;
    for (int i = 0; i < firstPlain; ++i) {
        present[list[i].port] = list[i].label;
        if (i > 0) {
            EXPECT_LT(list[i - 1].port, list[i].port) << "present ones in number order";
        }
    }
    EXPECT_EQ(present[3], "COM3 \u2014 " + name + ", pseudo-terminal");
    EXPECT_EQ(present[20], "COM20 \u2014 " + name + ", pseudo-terminal");
    EXPECT_EQ(present.count(5), 0u) << "a missing device is not present";
    std::vector<int> plain;
    for (int i = firstPlain; i < n; ++i) {
        EXPECT_FALSE(list[i].present);
        EXPECT_EQ(std::string(list[i].label), "COM" + std::to_string(list[i].port));
        EXPECT_EQ(present.count(list[i].port), 0u) << "listed once";
        plain.push_back(list[i].port);
    }
    for (int port = 1; port <= kComListPlainPorts; ++port) // each number once, present or plain
        EXPECT_EQ(present.count(port) + std::count(plain.begin(), plain.end(), port), 1u) << port;
    EXPECT_NE(std::find(plain.begin(), plain.end(), 5), plain.end());
    EXPECT_EQ(std::find(plain.begin(), plain.end(), 3), plain.end());
}
