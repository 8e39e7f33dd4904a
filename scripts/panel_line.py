"""The panel's serial line, for the scripts: the frame's constants, its checksum, and the
framing rules written out plainly (hunt for the sync byte, collect 80 bytes, keep the frame
whose checksum matches, otherwise resume from the first later sync byte), apart from the
program's own assembler so that a script can check it."""

FRAME_SIZE = 80
FRAME_SYNC = 0x49


def crc8(data):
    """CRC-8/MAXIM: polynomial x^8 + x^5 + x^4 + 1, reflected, initial value 0."""
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8C if crc & 1 else crc >> 1
    return crc


assert crc8(b"123456789") == 0xA1


def valid_frames(stream):
    """The frames whose checksum matches, in order, each as (offset in stream, bytes)."""
    frames = []
    start = 0  # where the bytes held begin; None while hunting
    held = 0
    position = 0
    hunting = True
    while position < len(stream):
        if hunting:
            position = stream.find(bytes([FRAME_SYNC]), position)
            if position < 0:
                break
            start, held, hunting = position, 0, False
        take = min(FRAME_SIZE - held, len(stream) - position)
        held += take
        position += take
        if held < FRAME_SIZE:
            break
        frame = stream[start:start + FRAME_SIZE]
        if crc8(frame[:79]) == frame[79]:
            frames.append((start, frame))
            hunting = True
            continue
        later = frame.find(bytes([FRAME_SYNC]), 1)
        if later < 0:
            hunting = True
        else:
            start += later
            held = FRAME_SIZE - later
    return frames
