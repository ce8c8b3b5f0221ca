# Sourced by the dfu-util checks: wait_for_dfu_mode DFU_UTIL waits until the controller shows
# up in DFU mode (a bounded number of listings).
# The first pause lets the re-enumeration's uevents go out while no other libusb client is
# starting or exiting: umockdev aborts the sender when a client's event socket vanishes
# under it.
wait_for_dfu_mode() {
  sleep 0.3
  i=0
  while [ $i -lt 250 ]; do
    "$1" -l 2>/dev/null | grep -q '2e4a:4b62' && return 0
    sleep 0.02
    i=$((i + 1))
  done
  return 1
}
