#!/usr/bin/env bash
# Fresh machine to a running Sondrel: dependencies, build, then the program against the
# bundled sensor emulator (Modbus TCP on 127.0.0.1, and RTU on a pty linked as COM99).
# SONDREL_NO_EMULATOR=1 skips the emulator (a real sensor is attached);
# SONDREL_EMULATOR_PORT picks its TCP port (default 1502).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bin=build/bin
port=${SONDREL_EMULATOR_PORT:-1502}
mkdir -p "$bin/Config/ports"

# A first start gets connection settings that point at the emulator's TCP port:
# 13 little-endian words (serial port, speed, parity, parity, stop bits, timeout,
# address, four IP octets, TCP port, page shown = 1 for Ethernet).
cfg="$bin/Config/ConfigConnections.cfg"
if [ -z "${SONDREL_NO_EMULATOR:-}" ] && [ ! -e "$cfg" ]; then
  : >"$cfg"
  for w in 0 7 0 4 0 1000 1 127 0 0 1 "$port" 1; do
    printf "\\x$(printf %02x $((w & 255)))\\x$(printf %02x $((w >> 8)))" >>"$cfg"
  done
fi

emu_pid=""
cleanup() { [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null; true; }
trap cleanup EXIT INT TERM
if [ -z "${SONDREL_NO_EMULATOR:-}" ]; then
  emu_log=$(mktemp)
  "$bin/sondrel-sensor-sim" --tcp-port "$port" --rtu --link-dir "$bin/Config/ports" --com 99 >"$emu_log" 2>&1 &
  emu_pid=$!
  for _ in $(seq 50); do grep -q READY "$emu_log" && break; sleep 0.1; done
  if ! grep -q READY "$emu_log"; then
    echo "The sensor emulator did not start:" >&2; cat "$emu_log" >&2; exit 1
  fi
  echo "Sensor emulator: Modbus TCP 127.0.0.1:$port, Modbus RTU as COM99 ($(grep '^RTU ' "$emu_log" | cut -d' ' -f2))"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No graphical session: running on a virtual X server (nothing visible)." >&2
  xvfb-run -a -s "-screen 0 1600x1000x24" "$bin/Sondrel" "$@"
else
  "$bin/Sondrel" "$@"
fi
