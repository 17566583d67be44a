#!/usr/bin/env bash
# Fresh machine to passing tests: dependencies, build, every test (windows on Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
# A GUI test process has, rarely and only under parallel load, aborted while starting;
# a failed test gets up to two more runs so such a start-up abort cannot sink the run, while a
# real failure fails every time and still fails the run (ctest prints every attempt).
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j2 --timeout 300 --repeat until-pass:3
