#!/bin/sh
# Detaches the controller with dfu-util, waits until it shows up in DFU mode, then lists it
# once more for the check.
set -u
dfu_util=$1
. "$(dirname "$0")/wait-for-dfu-mode.sh"
"$dfu_util" -e || exit 1
wait_for_dfu_mode "$dfu_util"
exec "$dfu_util" -l
