#!/bin/sh
# A download the controller refuses, after which it has no firmware to boot: dfu-util's reset
# brings it back in DFU mode. Waits until it shows up there, lists it once more for the
# check, then downloads the right image.
set -u
dfu_util=$1
bad_image=$2
good_image=$3
. "$(dirname "$0")/wait-for-dfu-mode.sh"
"$dfu_util" -D "$bad_image" -R -E 1
wait_for_dfu_mode "$dfu_util"
"$dfu_util" -l || exit 1
exec "$dfu_util" -D "$good_image" -R -E 1
