#!/usr/bin/env python3
# Runs a command and prints on stderr the bytes it passed to write calls (wchar of
# /proc/PID/io), read just before the finished process is reaped:
#   iobytes.py COMMAND [ARG...]
import os
import subprocess
import sys

child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
with open(f"/proc/{child.pid}/io") as io:
    fields = dict(line.split(": ") for line in io.read().splitlines())
print(int(fields["wchar"]), file=sys.stderr)
sys.exit(child.wait())
