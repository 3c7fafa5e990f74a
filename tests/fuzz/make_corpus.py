#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into tests/fuzz/corpus/<target>/ (committed; run again
after changing a target's input layout). Each seed is a small valid input of the kind the target
reads: a complete skin, every reply subtype, packets of each kind, command lines, transfers."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def i32(v):
    return struct.pack("<i", v)


def text(s):
    b = s.encode() if isinstance(s, str) else s
    return i32(len(b)) + b


def short(s):  # a length byte and the bytes, as the targets' input prefixes read them
    b = s.encode() if isinstance(s, str) else s
    return bytes([len(b)]) + b


def kind_count(n):
    if n <= 3: return 6
    if n <= 5: return 8
    if n == 6: return 7
    if n <= 10: return 3
    if n <= 26: return 4
    if n <= 29: return 1
    return 6


def skin(entries=30, comments=False, deep=0):
    els = [["Skin\\"], ["back.png", "mask.bmp"], ["1"]]
    for n in range(1, entries + 1):
        els.append([f"t{n}", f"u{n}", "TRUE", str(n * 10), str(n * 10 + 1), str(n + 100), str(n + 200)])
        c = kind_count(n)
        if c == 6:
            k = ["255", "300", "-1", "true", "SimSun", "9"]
        elif c == 8:
            k = ["bar.bmp", "0", "10", "20", "30", "1", "SimSun", "12"]
        elif c == 4:
            k = ["n.bmp", "h.bmp", "p.bmp", "http://example.com/?utm_medium=&x=1"]
        else:
            k = [f"img{n}_{i}.bmp" for i in range(c)]
        els.append(k)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<InterfaceConfig>"]
    for i, e in enumerate(els, 1):
        if comments:
            out.append(f"  <!-- element {i} --> text &amp; more")
        attrs = " ".join(f'v{j}="{v}"' for j, v in enumerate(e, 1))
        out.append(f"  <Item{i} {attrs}/>")
    if deep:
        out.append("<a>" * deep + "</a>" * deep)
    out.append("</InterfaceConfig>")
    return ("\n".join(out) + "\n").encode()


def packet(ptype, result, body):
    return i32(12 + len(body)) + i32(ptype) + i32(result) + body


def servers(entries):
    return i32(len(entries)) + b"".join(text(n) + text(a) + text(x) for n, a, x in entries)


def pairs(entries):
    return i32(len(entries)) + b"".join(text(a) + text(b) for a, b in entries)


def digests(entries):
    return i32(len(entries)) + b"".join(text(n) + md5 for n, md5 in entries)


MD5A = bytes(range(16))
MD5B = bytes(range(16, 32))
SERVERS = [("\xe7\x94\xb5\xe4\xbf\xa1\xe4\xb8\x80\xe5\x8c\xba", "10.0.0.1:7000", "hot"), ("S2", "10.0.0.2:7000", "")]
SELF_UPDATE = text("1.0.0.9") + text("Loader_1.0.0.9.zip") + i32(21) + text("ftp.example") + text("u") + text("p")
PATCH_HEAD = text("1.0.0.4") + text("1.0.0.1") + i32(2121) + text("patch.example") + text("u") + text("p") + text("x")
PATCH_LISTS = (pairs([("1.0.0.0", "Ftp")]) + pairs([("1.0.0.2", "Ftp"), ("1.0.0.3", "Http")]) +
               servers(SERVERS) + digests([("1.0.0.1TO1.0.0.2.zip", MD5A), ("1.0.0.2TO1.0.0.3.zip", MD5B)]))
PATCH = PATCH_HEAD + PATCH_LISTS


def reply_prefix(selector, current, folder=()):
    out = bytes([selector]) + short(current) + bytes([len(folder)])
    for name, md5 in folder:
        out += short(name) + md5
    return out


def seeds():
    s = {}
    s["interface_config_fuzz"] = {
        "complete.xml": skin(),
        "comments.xml": skin(comments=True),
        "ten_entries.xml": skin(entries=10),
        "nested.xml": skin(deep=4),
    }
    s["packet_framing_fuzz"] = {
        "version_reply": b"\x25" + packet(1, 1, SELF_UPDATE),
        "login_and_version": b"\x11" + packet(10, 0, text("user") + text("pw")) + packet(1, 0, servers(SERVERS)),
        "machine_report": b"\x07" + packet(3, 0, text("CPU||00-11-22-33-44-55")),
        "upload_parts": b"\x5a" + packet(4, 0, i32(1) + text("crash.dmp")) +
                        packet(4, 0, i32(2) + text(b"\x00\x01\x02" * 20)) + packet(4, 0, i32(3)),
        "digest_body": b"\x33" + packet(1, 2, text("a.zip") + i32(7) + MD5A),
        "cut_short": b"\x01" + packet(1, 0, servers(SERVERS))[:-3],
    }
    s["version_reply_fuzz"] = {
        "up_to_date": reply_prefix(0, "1.0.0.1") + servers(SERVERS),
        "self_update": reply_prefix(1, "1.0.0.1") + SELF_UPDATE,
        "patch_chain": reply_prefix(2, "1.0.0.1", [("1.0.0.1TO1.0.0.2.zip", MD5A)]) + PATCH,
        "patch_direct": reply_prefix(2, "1.0.0.0", [("1.0.0.0TO1.0.0.4.zip", MD5B)]) + PATCH,
        "patch_too_old": reply_prefix(2, "0.9.0.0") + PATCH,
        "patch_too_new": reply_prefix(2, "2.0.0.0") + PATCH,
        "server_list": reply_prefix(3, "") + servers(SERVERS),
        "direct_patches": reply_prefix(4, "") + pairs([("1.0.0.0", "Ftp"), ("1.0.0.0", "Http")]),
        "patch_chain_list": reply_prefix(5, "") + pairs([("1.0.0.2", "Ftp"), ("1.0.0.3", "Http")]),
        "digest_list": reply_prefix(6, "") + digests([("a.zip", MD5A), ("a.zip", MD5B)]),
    }
    s["tovrin_command_line_fuzz"] = {
        "launcher_line": b"\x00" + b"1.0.0.9:Loader_1.0.0.9.zip:ftp.example:user:secret:21",
        "with_program_name": b"\x00" + b"tovrin.exe 1.0.0.9:L.zip:host:u:p:-2121 trailing",
        "missing_colons": b"\x00" + b"1.0.0.9:only",
        "fields": b"\x01" + short("1.0.0.9") + short("L.zip") + short("ftp.example") + short("u") +
                  short("p") + struct.pack("<i", 2121),
    }
    s["ftp_transfer_fuzz"] = {
        # flags, local size, remote size (two bytes each), then the decisions
        "whole": bytes([0]) + struct.pack("<HH", 0, 12000),
        "exact_blocks": bytes([0]) + struct.pack("<HH", 0, 10240),
        "resume": bytes([3]) + struct.pack("<HH", 6000, 12000),
        "resume_empty": bytes([3]) + struct.pack("<HH", 0, 100),
        "short_read": bytes([0]) + struct.pack("<HH", 0, 12000) + bytes([0, 0, 0, 0, 5, 100]),
        "stop": bytes([0]) + struct.pack("<HH", 0, 30000) + bytes([0, 0, 0, 0, 7]),
        "fetch_again": bytes([0]) + struct.pack("<HH", 0, 300) + bytes([0, 0, 0, 0, 0, 0, 0, 0, 2]),
        "login_fails": bytes([4]) + struct.pack("<HH", 0, 10),
        # A whole file whose held-back bytes cannot be written out: the write code.
        "late_write_fails": bytes([0]) + struct.pack("<HH", 0, 100) + bytes([0, 0, 0, 0, 0, 15]),
        # A stop after the first block, then the same: the stop code, the file kept.
        "stop_late_write_fails": bytes([0]) + struct.pack("<HH", 0, 10240) + bytes([0, 0, 0, 0, 0, 15, 15]),
    }
    s["distribute_id_fuzz"] = {
        "id": short("http://example.com/reg?utm_medium=&a=1") + b"ch01\r\n",
        "zero": short("a?utm_medium=b&utm_medium=c") + b"id\x00rest",
        "no_key": short("http://example.com/") + b"id",
    }
    s["minisign_fuzz"] = {
        # As minisign 0.11 writes them: a hashed and a legacy signature, a public key line.
        "hashed": bytes([0]) + b"untrusted comment: signature from minisign secret key\n"
        b"RURyfoNc84DVe7KNLq//pt6vUeZc/+lG4S678532QvowknZzdlU6ki3Lke2PQF3s2KmhsfyFybnD0HkRJFXlJ51JIBpPQHkuqAI=\n"
        b"trusted comment: timestamp:1798399675\tfile:pkg_2.zip\thashed\n"
        b"1pK+QzjzL3++/jJKEdSy/jSa/rVjYYShagCExaMatgvTvHXSLRs2xOoTtADaDFQMZh2I9gY1cuK8WhvZsMN5CA==\n",
        "legacy_crlf": bytes([0]) + b"untrusted comment: signature from minisign secret key\r\n"
        b"RWRyfoNc84DVezZuiu6atA8FxNzCrFd70Ne5uXkPMUb6380yj1yWujDX4NQPz2sJi4CAY6z+Ch8l6KTS+PiCWlEc/yiZ4A5UZQs=\r\n"
        b"trusted comment: timestamp:1798399675\tfile:pkg_2.zip\r\n"
        b"+wBSaa1M387jfKsLBZKNmhdUfn7gx861hVVMzZfm7s1xueNLZ9h6fOpmPbMg+iWxV2OAJyeQEsbBx9cEXuMCAQ==",
        "key": bytes([1]) + b"RWRyfoNc84DVe2ybbNvyL2iXZ8wvvkcaoYPLMRUypmlrym3jMWFFbXBv",
        "built": bytes([2, 5]) + bytes(range(136)) + b"timestamp:1\tfile:a.zip\tfile:b.zip\thashed",
    }
    # The first byte picks a start (0: none, 1: "http://", ... as the target lists them).
    s["web_address_fuzz"] = {
        "plain": bytes([0]) + b"http://127.0.0.1:9/link1025",
        "full": bytes([0]) + b"HTTPS://user:pw@www.example.com:8080/a/b%20c?x=1&y=(2)#frag",
        "ipv6": bytes([0]) + b"http://[fe80::1]:80/",
        "quotes": bytes([0]) + b'http://h/a" --evil "b',
        "host": bytes([1]) + b"a.b-c_d:65535/p?q",
        "bracket": bytes([4]) + b"::1]",
        "user": bytes([5]) + b"%41~!$&'()*+,;=:@[]/?#",
        "register": bytes([6]) + b'id" --evil "x\r\n',
    }
    s["version_fuzz"] = {
        "plain": short("1.0.0.1") + short("1.0.0.01") + b"1.0.0.2",
        "odd": short(" +12.-3.x.4.5") + short("2147483648.1") + b"1.2",
        "empty": short("") + short("...") + b"",
    }
    s["version_text_fuzz"] = {
        "version": b"1.0.0.6",
        "leading_zero": b"1.0.0.01",
        "widest": b"999999999.0.0.999999999",
        "line": b"1.0.0.6\r\nGameProcessName=..\\x.exe",
        "three": b"1.0.0",
    }
    s["command_line_field_fuzz"] = {
        "usable": short("2.0.0.0") + short("loader-2.0.0.0.7z") + short("127.0.0.1") +
                  short("tovrin") + short("s3cr/et!") + struct.pack("<i", 21) + b"\x01",
        "blank_user": short("2.0.0.0") + short("L.7z") + short("h") + short("to vrin") +
                      short("pw") + struct.pack("<i", 21) + b"\x00",
        "anonymous": short("2.0.0.0") + short("L.7z") + short("h") + short("") + short("") +
                     struct.pack("<i", 0) + b"\x00",
    }
    s["file_name_fuzz"] = {
        "archive": b"1.0.0.3TO1.0.0.4.zip",
        "parent": b"..\\Loader.exe",
        "device": b"CONOUT$.zip",
        "port": b"com1 .7z",
        "blank": b"a b.zip",
        "lead_byte": b"NUL\x81",
    }
    return s


def main():
    # Only the named seeds are written: the inputs a campaign added beside them (kept in the
    # skin target's folder) stay.
    for target, files in seeds().items():
        d = os.path.join(OUT, target)
        os.makedirs(d, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
