#!/bin/sh
# Lists the controller once it has had time to plug in after the simulator's plug delay.
# Started before the plug, the listing must not race the plug's uevents (see
# wait-for-dfu-mode.sh), so this waits well past the delay instead of polling.
set -u
sleep 1
exec "$1" -l
