#!/bin/sh
# A download the controller refuses, after which it has no firmware to boot: dfu-util's reset
# brings it back in DFU mode. Waits until it shows up there (a bounded number of listings),
# lists it once more for the check, then downloads the right image.
# The pause lets the re-enumeration's uevents go out while no other libusb client is
# starting or exiting: umockdev aborts the sender when a client's event socket vanishes
# under it.
set -u
dfu_util=$1
bad_image=$2
good_image=$3
"$dfu_util" -D "$bad_image" -R -E 1
sleep 0.3
i=0
while [ $i -lt 250 ]; do
  "$dfu_util" -l 2>/dev/null | grep -q '2e4a:4b62' && break
  sleep 0.02
  i=$((i + 1))
done
"$dfu_util" -l || exit 1
exec "$dfu_util" -D "$good_image" -R -E 1
