"""Sets every time in an MSI's summary information (created, last saved) to
a given moment, in place, so that two packagings of one commit give the
same bytes: wixl writes the current time there and offers no way to choose
it.

    python3 msi_fixed_times.py MSI SECONDS_SINCE_1970

An MSI is an OLE compound file; the summary is the stream
"\\x05SummaryInformation", a property set whose FILETIME properties are
rewritten where they lie, without changing any size.
"""

import struct
import sys

SUMMARY = "\x05SummaryInformation"
END_OF_CHAIN = 0xFFFFFFFE
VT_FILETIME = 64
# 100-ns intervals between 1601-01-01 and 1970-01-01.
EPOCH_AS_FILETIME = 116444736000000000


class CompoundFile:
    def __init__(self, data):
        if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            raise SystemExit("msi_fixed_times: not an OLE compound file")
        self.data = data
        self.sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_sector = 1 << struct.unpack_from("<H", data, 0x20)[0]
        first_directory, = struct.unpack_from("<I", data, 0x30)
        self.cutoff, first_mini_fat, mini_fat_count, first_difat, difat_count = \
            struct.unpack_from("<IIIII", data, 0x38)
        fat_sectors = [s for s in struct.unpack_from("<109I", data, 0x4C) if s < END_OF_CHAIN]
        sector, per_sector = first_difat, self.sector // 4
        for _ in range(difat_count):
            entries = struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))
            fat_sectors += [s for s in entries[:-1] if s < END_OF_CHAIN]
            sector = entries[-1]
        self.fat = []
        for sector in fat_sectors:
            self.fat += struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))
        self.directory = b"".join(data[self.offset(s):self.offset(s) + self.sector]
                                  for s in self.chain(first_directory))
        self.mini_fat = []
        if mini_fat_count:
            for sector in self.chain(first_mini_fat):
                self.mini_fat += struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))
        self.mini_stream = [self.offset(s) for s in self.chain(self.entry(0)[1])]

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, first):
        sectors = []
        while first < END_OF_CHAIN:
            sectors.append(first)
            first = self.fat[first]
        return sectors

    def entry(self, index):
        """(name, start sector, size) of a directory entry."""
        raw = self.directory[index * 128:(index + 1) * 128]
        length, = struct.unpack_from("<H", raw, 64)
        name = raw[:max(length - 2, 0)].decode("utf-16-le")
        start, size = struct.unpack_from("<II", raw, 116)
        return name, start, size

    def stream_offsets(self, name):
        """The file offset of every byte of the named stream."""
        for index in range(len(self.directory) // 128):
            found, start, size = self.entry(index)
            if found != name:
                continue
            offsets = []
            if size < self.cutoff:
                sector = start
                while sector < END_OF_CHAIN:
                    at = sector * self.mini_sector
                    base = self.mini_stream[at // self.sector] + at % self.sector
                    offsets += range(base, base + self.mini_sector)
                    sector = self.mini_fat[sector]
            else:
                for sector in self.chain(start):
                    offsets += range(self.offset(sector), self.offset(sector) + self.sector)
            return offsets[:size]
        raise SystemExit(f"msi_fixed_times: no stream {name!r}")


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    path, seconds = argv[1], int(argv[2])
    with open(path, "rb") as f:
        data = bytearray(f.read())
    offsets = CompoundFile(bytes(data)).stream_offsets(SUMMARY)
    stream = bytes(data[at] for at in offsets)
    # The property set: its header, then the first section's offset.
    section, = struct.unpack_from("<I", stream, 28 + 16)
    _, count = struct.unpack_from("<II", stream, section)
    moment = struct.pack("<Q", EPOCH_AS_FILETIME + seconds * 10_000_000)
    for index in range(count):
        _, at = struct.unpack_from("<II", stream, section + 8 + index * 8)
        kind, = struct.unpack_from("<I", stream, section + at)
        if kind == VT_FILETIME:
            for byte, value in enumerate(moment):
                data[offsets[section + at + 4 + byte]] = value
    with open(path, "r+b") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
