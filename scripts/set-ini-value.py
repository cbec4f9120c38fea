#!/usr/bin/env python3
"""Sets one key of a settings file in the ini form the suite's programs read (Qt's QSettings).

    scripts/set-ini-value.py <file> <section> <key> <value>

Only that key's line changes: every other byte of the file stays as it was (other sections and
keys, comments, their order, line ends, a UTF-8 byte order mark). Every line of the key in the
section is set (with the lines a "\\" at their end joins to it); a missing key is added as the
section's first line, a missing section at the end of the file, and a missing file is made. What
is added ends its lines as the file does (LF, CR LF or a lone CR, as its first line end; LF in a
file without one). A section is found as the reader finds it: a line that begins with "[" names
the section up to its "]", spaces around the name and anything after the "]" not counting. The
value is written escaped as Qt writes it, so it reads back exactly. The new text goes to a file
beside the old one and is then renamed over it, so a failed write leaves the old file whole.
"""
import os
import re
import sys

BOM = b"\xef\xbb\xbf"


def escaped(text):
    """Qt's ini escaping of a string, unit by UTF-16 unit: backslash and quote escaped, control
    and non-ASCII units as \\x and their code, a hex digit right after such an escape escaped too
    (the reader takes every hex digit that follows), and quotes around a value that holds ; , =
    or starts or ends with a space; a leading @ is doubled."""
    if text.startswith("@"):
        text = "@" + text  # a leading @ marks a typed value (@ByteArray(...)) to the reader
    named = {0x07: "a", 0x08: "b", 0x09: "t", 0x0a: "n", 0x0b: "v", 0x0c: "f", 0x0d: "r"}
    units = text.encode("utf-16-be")
    out, hex_next = [], False
    for k in range(0, len(units), 2):
        code = int.from_bytes(units[k:k + 2], "big")
        ch = chr(code) if code < 0xd800 or code > 0xdfff else ""
        if hex_next and ch and ch in "0123456789abcdefABCDEF":
            out.append("\\x%x" % code)
            continue
        hex_next = False
        if code == 0:
            out.append("\\0")
            hex_next = True
        elif code in named:
            out.append("\\" + named[code])
        elif ch in ("\"", "\\"):
            out.append("\\" + ch)
        elif code <= 0x1f or code >= 0x7f:
            out.append("\\x%x" % code)
            hex_next = True
        else:
            out.append(ch)
    value = "".join(out)
    if any(c in text for c in ";,=") or value.startswith(" ") or value.endswith(" "):
        value = '"' + value + '"'
    return value.encode("ascii")


def line_end(data):
    """The file's line end: that of its first line, LF when it has none."""
    match = re.search(rb"\r\n|\r|\n", data)
    return match.group(0) if match else b"\n"


def continues(body):
    """Whether a line (without its end) ends in an odd run of backslashes, which joins the next
    line to it."""
    run = len(body) - len(body.rstrip(b"\\"))
    return run % 2 == 1


def with_value(data, section, key, value):
    """The text data with every line of key in section set to value (bytes in, bytes out)."""
    bom = BOM if data.startswith(BOM) else b""
    lines = data[len(bom):].splitlines(keepends=True)
    newline = line_end(data)
    line = key.encode() + b"=" + escaped(value)
    key_line = re.compile(rb"\s*" + re.escape(key.encode()) + rb"\s*=")
    current = None
    first_header = None
    found = False
    joined = False  # the line at hand belongs to the key's line before it
    kept = []
    for text in lines:
        body = text.rstrip(b"\r\n")
        if joined:
            joined = continues(body)
            continue
        stripped = body.strip()
        if stripped.startswith(b"["):
            end = stripped.find(b"]")
            current = (stripped[1:end] if end >= 0 else stripped[1:]).strip()
            if current == section.encode() and first_header is None:
                first_header = len(kept)
        elif current == section.encode() and key_line.match(body):
            joined = continues(body)
            text = line + text[len(body):]
            found = True
        kept.append(text)
    lines = kept
    if not found:
        if first_header is not None:
            header = lines[first_header]
            if not header.endswith((b"\n", b"\r")):
                lines[first_header] = header + newline
            lines.insert(first_header + 1, line + newline)
        else:
            if lines and not lines[-1].endswith((b"\n", b"\r")):
                lines[-1] += newline
            lines.append(b"[" + section.encode() + b"]" + newline + line + newline)
    return bom + b"".join(lines)


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: set-ini-value.py <file> <section> <key> <value>")
    path, section, key, value = sys.argv[1:]
    try:
        value.encode("utf-8")
    except UnicodeEncodeError:
        sys.exit("set-ini-value.py: the value is not UTF-8 text: %r" % value)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        data = b""
    temporary = path + ".new"
    with open(temporary, "wb") as f:
        f.write(with_value(data, section, key, value))
    if os.path.exists(path):
        os.chmod(temporary, os.stat(path).st_mode & 0o7777)
    os.replace(temporary, path)


if __name__ == "__main__":
    main()
