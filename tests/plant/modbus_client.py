# SPDX-License-Identifier: GPL-3.0-or-later
"""A Modbus TCP client of others (pymodbus) for the plant link's tests.
  read PORT UNIT           input registers 0-13, the floats from 100, discrete inputs 0-3
  heartbeat PORT           register 0 twice, 0.3 s apart
  write PORT               a register and a coil written: the exception codes
  load PORT N HZ SECONDS   N clients reading registers 0-13 at HZ each: reads and failures
  rude PORT SECONDS        a client that never reads and one that sends garbage, held open"""
import socket
import struct
import sys
import threading
import time

from pymodbus.client import ModbusTcpClient


def client(port):
    c = ModbusTcpClient("127.0.0.1", port=port, timeout=3)
    if not c.connect():
        print("no connection")
        sys.exit(1)
    return c


def read(port, unit):
    c = client(port)
    ir = c.read_input_registers(0, 14, slave=unit)
    fl = c.read_input_registers(100, 18, slave=unit)
    di = c.read_discrete_inputs(0, 4, slave=unit)
    if ir.isError() or fl.isError() or di.isError():
        print("error", ir, fl, di)
        sys.exit(1)
    floats = [struct.unpack(">f", struct.pack(">HH", fl.registers[2 * i], fl.registers[2 * i + 1]))[0]
              for i in range(9)]
    print("IR", " ".join(str(v) for v in ir.registers))
    print("F", " ".join("%.1f" % v for v in floats))
    print("DI", " ".join(str(int(b)) for b in di.bits[:4]))


def heartbeat(port):
    c = client(port)
    a = c.read_input_registers(0, 1, slave=1).registers[0]
    time.sleep(0.3)
    b = c.read_input_registers(0, 1, slave=1).registers[0]
    print("HB", a, b)


def write(port):
    c = client(port)
    r = c.write_register(0, 5, slave=1)
    w = c.write_coil(0, True, slave=1)
    m = c.write_registers(100, [1, 2], slave=1)
    print("EXC", getattr(r, "exception_code", 0), getattr(w, "exception_code", 0),
          getattr(m, "exception_code", 0))


def load(port, n, hz, seconds):
    counts = [0] * n
    fails = [0] * n

    def run(k):
        c = client(port)
        end = time.time() + seconds
        next_at = time.time()
        while time.time() < end:
            r = c.read_input_registers(0, 14, slave=1)
            if r.isError():
                fails[k] += 1
            else:
                counts[k] += 1
            next_at += 1.0 / hz
            time.sleep(max(0.0, next_at - time.time()))

    threads = [threading.Thread(target=run, args=(k,)) for k in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("LOAD", sum(counts), sum(fails))


def rude(port, seconds):
    silent = socket.create_connection(("127.0.0.1", port))
    silent.sendall(bytes([0, 1, 0, 0, 0, 6, 1, 4, 0, 0, 0, 14]) * 2000)  # asks, never reads
    garbage = socket.create_connection(("127.0.0.1", port))
    garbage.sendall(bytes(range(256)) * 8)
    print("RUDE")
    sys.stdout.flush()
    time.sleep(seconds)


cmd, port = sys.argv[1], int(sys.argv[2])
if cmd == "read":
    read(port, int(sys.argv[3]))
elif cmd == "heartbeat":
    heartbeat(port)
elif cmd == "write":
    write(port)
elif cmd == "load":
    load(port, int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
elif cmd == "rude":
    rude(port, float(sys.argv[3]))
