#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures of korvex publish against korvex-sim and a mosquitto broker on loopback:
frames per second and CPU per frame of the publisher beside korvex read (the same link
without MQTT), and the time from a broker's return to the first message the publisher
hands it.  Usage: bench/publish_figures.py build/bin [frames] [rounds]"""
import os, resource, select, shutil, signal, socket, statistics, subprocess, sys, tempfile, time

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
FRAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
MOSQUITTO = shutil.which("mosquitto", path="/usr/sbin:/usr/local/sbin:" + os.environ.get("PATH", ""))


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_port(port, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            socket.create_connection(("127.0.0.1", port), 0.1).close()
            return time.monotonic()
        except OSError:
            time.sleep(0.001)
    raise RuntimeError("broker did not start")


def start_broker(conf):
    return subprocess.Popen([MOSQUITTO, "-c", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def timed(args):
    """Wall time and CPU (user + system) of one run of a child."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    tmp = tempfile.mkdtemp()
    port = free_port()
    conf = os.path.join(tmp, "mosquitto.conf")
    with open(conf, "w") as f:
        f.write("listener %d 127.0.0.1\nallow_anonymous true\n" % port)
    sim = subprocess.Popen([BIN + "/korvex-sim", "--tcp", "0", "--noise", "0"], stdout=subprocess.PIPE, text=True)
    words = sim.stdout.readline().split()
    link = ["--tcp", "%s:%s" % (words[1], words[2])]
    broker = start_broker(conf)
    wait_port(port)
    mqtt = ["--mqtt", "127.0.0.1:%d" % port, "--topic", "bench/korvex"]
    try:
        # the GO loop's pace is the answer plus 10 ms; --interval 0 asks as fast as the sensor answers
        for interval in ("0", "0.01"):
            rows = {"read": [], "publish qos1": [], "publish qos0": []}
            for _ in range(ROUNDS):
                for name, args in (
                    ("read", [BIN + "/korvex", "read"] + link + ["--format", "jsonl"]),
                    ("publish qos1", [BIN + "/korvex", "publish"] + link + mqtt + ["--qos", "1"]),
                    ("publish qos0", [BIN + "/korvex", "publish"] + link + mqtt + ["--qos", "0"]),
                ):
                    wall, cpu = timed(args + ["--interval", interval, "--count", str(FRAMES)])
                    rows[name].append((FRAMES / wall, cpu / FRAMES * 1e6))
            for name, r in rows.items():
                fps = sorted(x[0] for x in r)
                us = sorted(x[1] for x in r)
                print("--interval %-4s %-13s %7.0f frames/s (min %.0f max %.0f)   CPU %5.0f us/frame (min %.0f max %.0f)"
                      % (interval, name, statistics.median(fps), fps[0], fps[-1], statistics.median(us), us[0], us[-1]))

        # the broker goes away for a second and comes back: from its port accepting again
        # to the publisher's line that it is back, said when the broker accepted it and the
        # queued frames were handed over
        pub = subprocess.Popen([BIN + "/korvex", "publish"] + link + mqtt + ["--interval", "0.01"],
                               stderr=subprocess.PIPE, text=True)
        time.sleep(1.0)
        gaps = []
        for _ in range(ROUNDS):
            broker.terminate()
            broker.wait()
            time.sleep(1.0)
            broker = start_broker(conf)
            up = wait_port(port)
            while True:
                ready, _, _ = select.select([pub.stderr], [], [], 10.0)
                if not ready:
                    raise RuntimeError("the publisher did not come back")
                line = pub.stderr.readline()
                if "is back" in line:
                    gaps.append(time.monotonic() - up)
                    break
            time.sleep(0.5)
        pub.send_signal(signal.SIGTERM)
        pub.wait()
        gaps.sort()
        print("broker back -> publisher connected and sending: median %.0f ms (min %.0f max %.0f, %d rounds)"
              % (statistics.median(gaps) * 1e3, gaps[0] * 1e3, gaps[-1] * 1e3, len(gaps)))
    finally:
        broker.kill()
        sim.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
