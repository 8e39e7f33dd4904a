#!/usr/bin/env python3
"""Writes the sample capture of the panel's serial line: samples/sample-capture.bin.

The capture is what a serial port would deliver from an RXP4417 panel: status
frames of 80 bytes (sync byte 0x49, 78 status bytes, CRC-8/MAXIM of the 79
bytes before it) with some line noise, damaged frames and a frame cut off at
the end. The frames vary every field so that a decoder's output shows each
kind of text. Usage: make-sample-capture.py [OUTPUT]
"""

import pathlib
import sys

from panel_line import FRAME_SIZE, FRAME_SYNC, crc8


def frame(seconds=0, minutes=0, hours=12, day=15, month=3, year=24,
          fault=0x00, open_line=0x00, alarm=0x00, enabled=0x3F,
          voltages=(216, 216, 216, 216, 216, 216), troubles=0x00,
          temperature=23, modem=0, gsm=75, supply=225, time_to_end=0,
          log_begin=10, log_end=25, state=0x00, recipient=255, ext=0x00,
          balance="", balance_length=None):
    """One status frame with a correct checksum."""
    text = balance.encode("cp1251")
    assert len(text) <= 7
    body = bytearray(FRAME_SIZE)
    body[0] = FRAME_SYNC
    body[1:7] = bytes([seconds, minutes, hours, day, month, year])
    body[7:11] = bytes([fault, open_line, alarm, enabled])
    body[11:17] = bytes(voltages)
    body[17] = troubles
    body[19] = temperature & 0xFF
    body[20:23] = bytes([modem, gsm, supply])
    body[24] = time_to_end
    body[25:29] = log_begin.to_bytes(2, "little") + log_end.to_bytes(2, "little")
    body[29] = state
    body[31:34] = bytes([recipient, ext, len(text) if balance_length is None else balance_length])
    body[34:34 + len(text)] = text
    body[79] = crc8(body[:79])
    return bytes(body)


def damaged(good):
    """The frame with a checksum that no longer matches (and is not a sync byte)."""
    bad = bytearray(good)
    bad[79] ^= 0x01 if bad[79] ^ 0x01 != FRAME_SYNC else 0x02
    return bytes(bad)


def no_sync_after_start(data):
    return FRAME_SYNC not in data[1:]


def capture():
    parts = []

    # The line before the first frame: noise and a modem echo, no sync byte.
    parts.append(bytes([0x00, 0xFF, 0x13]) + b"AT+CSQ\r\n")

    # A quiet panel.
    parts.append(frame(seconds=5, voltages=(216, 216, 217, 215, 216, 218),
                       balance="123,45р"))
    # Zones 1 to 4 faulty (1 and 3 open, 2 and 4 shorted), 1 and 2 in alarm,
    # zone 5 bypassed; no GSM signal and no mains.
    parts.append(frame(seconds=6, fault=0x0F, open_line=0x05, alarm=0x03,
                       enabled=0x2F, voltages=(0, 250, 90, 10, 216, 216),
                       troubles=0x21, temperature=-5, modem=13, gsm=40,
                       supply=200, balance="123,45р"))
    # An SMS to the first user while group 1 is disarmed.
    parts.append(frame(seconds=7, state=0x40, recipient=0, time_to_end=30,
                       log_end=26, balance="123,45р"))
    # An access SMS to the third phone.
    parts.append(frame(seconds=8, state=0x40, recipient=2, ext=0x20,
                       time_to_end=29, log_end=26, balance="123,45р"))
    # Sending over GPRS (the service-SMS bit loses to it), with a GPRS error.
    gprs = frame(seconds=9, modem=16, ext=0x2A, troubles=0x00, log_end=27,
                 balance="123,45р")
    parts.append(gprs)
    # The same frame again, damaged on the line; it holds no later sync byte.
    assert no_sync_after_start(damaged(gprs))
    parts.append(damaged(gprs))
    # A service SMS; the modem reports a state past the known ones; no thermometer.
    parts.append(frame(seconds=10, modem=17, ext=0x20, temperature=-128,
                       log_end=27, balance="123,45р"))
    # A voice call, group 2 disarmed, the operation's time-out unset.
    parts.append(frame(seconds=11, state=0xA0, time_to_end=255, temperature=127,
                       log_end=28, balance="123,45р"))
    # The modem's final answer, then a frame whose status bytes hold the sync value.
    parts.append(b"\r\nOK\r\n")
    parts.append(frame(seconds=12, voltages=(0x49,) * 6, gsm=0x49, troubles=0x49,
                       log_end=28, balance="Остаток", balance_length=12))

    # A damaged frame with a sync byte at index 5 (its month byte): the
    # assembler resumes there, fails again on the next frame's first 5 bytes
    # and then finds that frame's own sync byte.
    resync = damaged(frame(seconds=13, month=FRAME_SYNC, log_end=28))
    assert FRAME_SYNC not in resync[6:]
    parts.append(resync)
    # Clock not set, counters wrapped, modem state 255, nothing in the balance.
    parts.append(frame(seconds=0, minutes=5, hours=7, day=1, month=2, year=9,
                       troubles=0x04, temperature=-1, modem=255, gsm=0, supply=0,
                       time_to_end=1, log_begin=65530, log_end=5))

    # A frame with noise cut into it: its first 80 bytes fail, and the rest of
    # it is skipped while hunting for the next sync byte.
    split = frame(seconds=14, log_end=28, balance="123,45р")
    assert no_sync_after_start(split)
    parts.append(split[:40] + bytes([0x00, 0x10, 0xFF, 0x7E, 0x81, 0x00]) + split[40:])

    # Everything at once: every zone open, in alarm and bypassed, every
    # trouble, both groups disarmed, balance overdrawn.
    parts.append(frame(seconds=15, fault=0x3F, open_line=0x3F, alarm=0x3F,
                       enabled=0x00, voltages=(255,) * 6, troubles=0xFF,
                       temperature=-128, modem=7, gsm=100, supply=255,
                       state=0xC0, ext=0x88, log_end=40, balance="-15,20р"))
    # No SIM card while the modem waits for it.
    parts.append(frame(seconds=16, modem=6, gsm=0, ext=0x80, log_end=40))
    # Quiet again.
    parts.append(frame(seconds=20, log_end=40, balance="98,00р"))
    # The capture stops in the middle of a frame.
    parts.append(frame(seconds=21, log_end=40, balance="98,00р")[:30])
    return b"".join(parts)


def main(argv):
    if len(argv) > 2:
        sys.exit(__doc__)
    default = pathlib.Path(__file__).resolve().parent.parent / "samples" / "sample-capture.bin"
    output = pathlib.Path(argv[1]) if len(argv) == 2 else default
    output.write_bytes(capture())


if __name__ == "__main__":
    main(sys.argv)
