#!/usr/bin/env bash
# Fresh machine to passing tests: dependencies, build, every test (windows on Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
# A window test process has, rarely and only while other programs shared the X server,
# failed to connect to its display; a failed window test gets up to two more runs so that
# cannot sink the run (ctest prints every attempt). Every other test runs once.
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  ctest --output-on-failure -j2 --timeout 300 -LE gui &&
  ctest --output-on-failure -j2 --timeout 300 -L gui --repeat until-pass:3'
