"""Reading what Wine's `reg query` prints, for the tests that check the
installed-programs entries (end-to-end and deployment tests alike)."""

import re

# What reg prints for a key that is not there (exit code 1).
MISSING = b"Unable to find the specified registry key"
# The first line of reg's answer for a key that is there: the key's full name.
KEY_LINE = b"HKEY_"
# "    Name    REG_SZ    text"; the text may be empty.
VALUE_LINE = re.compile(r"^\s+(\S+)\s+(REG_\w+)\s*(.*)$")


def values_of(output):
    """The values listed in `reg query` output (bytes) as {name: text}."""
    values = {}
    for line in output.decode("utf-8", "replace").splitlines():
        match = VALUE_LINE.match(line)
        if match:
            values[match.group(1)] = match.group(3).strip()
    return values
