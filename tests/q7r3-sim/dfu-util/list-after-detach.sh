#!/bin/sh
# Detaches the controller with dfu-util, waits until it shows up in DFU mode (a bounded
# number of listings), then lists it once more for the check.
# The pause lets the re-enumeration's uevents go out while no other libusb client is
# starting or exiting: umockdev aborts the sender when a client's event socket vanishes
# under it.
set -u
dfu_util=$1
"$dfu_util" -e || exit 1
sleep 0.3
i=0
while [ $i -lt 250 ]; do
  "$dfu_util" -l 2>/dev/null | grep -q '2e4a:4b62' && break
  sleep 0.02
  i=$((i + 1))
done
exec "$dfu_util" -l
