#!/usr/bin/env python3
# Writes the key-event fuzz target's seeds: a header (bit 0 of the first byte rebuilds the key
# tables from the layout seed of the next four bytes), then 13-byte events: keyval, keycode
# (little-endian), state, kind (0 press, 1 release, 2 another event), is_modifier, group. Run
# from this folder; the output is deterministic.
import struct

SHIFT, LOCK, CONTROL, MOD1, MOD2, MOD4, SUPER = 1, 2, 4, 8, 16, 64, 1 << 26


def event(keyval, keycode, state=0, kind=0, modifier=0, group=0):
    return struct.pack("<IHIBBB", keyval, keycode, state, kind, modifier, group)


def seed(name, rebuild, layout_seed, events):
    with open("seeds/" + name, "wb") as f:
        f.write(struct.pack("<BI", rebuild, layout_seed) + b"".join(events))


seed("typing", 0, 0, [event(0x61, 38), event(0x61, 38, kind=1), event(0xFF1B, 9),
                      event(0xFF0D, 36), event(0x20, 65), event(0xE9, 0), event(0xE9, 300)])
seed("modifiers", 0, 0, [event(0xFFE1, 50, modifier=1), event(0xFE20, 23, SHIFT),
                         event(0xFFE1, 50, SHIFT, 1, 1), event(0xFFE3, 37, 0, 0, 1),
                         event(0x77, 25, CONTROL), event(0xFFE5, 66, 0, 0, 1),
                         event(0xFFE5, 66, LOCK, 1, 1), event(0xFFE5, 66, LOCK, 0, 1),
                         event(0xFFE5, 66, LOCK, 1, 1), event(0xFFEB, 133, 0, 0, 1),
                         event(0x71, 24, SUPER | MOD4), event(0xFFE9, 64, MOD1, 1, 1)])
seed("keypad", 0, 0, [event(0xFF95, 79), event(0xFFB7, 79, MOD2), event(0xFF8D, 104),
                      event(0xFF9D, 84), event(0xFF9F, 91), event(0xFFAE, 91, MOD2),
                      event(0xFF0B, 0), event(0xFFBE, 67), event(0xFFC9, 96), event(0xFFCA, 191)])
seed("dead-keys-and-layout", 1, 0x5EED, [event(0xFE51, 48), event(0xFE51, 48, SHIFT),
                                          event(0x1010428, 38), event(0x100D800, 52),
                                          event(0xFF0A, 109), event(0x79, 52, 0, 2)])
