#!/usr/bin/env python3
"""Packet server peer for the launcher's server link (tests and demo).

Listens on 127.0.0.1, decodes every packet the launcher sends, writes one JSON object per line
to the record file, and answers as its script says.

Wire format: every integer is int32 little-endian; a text is an int32 byte count and the bytes.
Header: length (whole packet), type, result. Upload packets (type 4) have a fourth word, part.

  type 10 login          launcher: user, password        server: header only, result 0 = accepted
  type 3  machine report launcher: text
  type 4  file upload    part 1: adapter list, file name; part 2: raw bytes; part 3: nothing
  type 1  version        launcher: FileVersion, UpdateExeVersion; server: result = subtype, body

Usage:
  packet_server.py [--port N] [--port-file F] [--record F] [--script F]
                   [--login-result N] [--version-subtype N] [--version-body-hex HEX]
                   [--scenario NAME]

  --port 0 (the default) picks a free port; it is printed on stdout ("PORT <n>") and written to
  --port-file when given. The script file (JSON) is read again whenever it changes, at each new
  connection, so a test can change the behaviour between connections:

  {
    "tag": "any text, copied into every record of the connections made under this script",
    "login_result": 0,                      # default reply to a login
    "version_reply": {"subtype": 0, "body_hex": ""},   # default reply to a version report
    "rules": [
      {"conn": 1, "on": "login", "nth": 1, "do": [ACTION, ...]},
      ...
    ]
  }

  A rule applies to the given connection number (counted from 1 under each script; omitted: any
  connection), event and occurrence on that connection (omitted: every one). Events: "connect",
  "login", "machine_report", "upload_begin", "upload_data", "upload_end", "version", "other".
  The first matching rule replaces the default reply of that event. Actions:
    {"default": true}                           the event's default reply
    {"send": {"type": T, "result": R, "body_hex": "..."}}   one packet, length computed
    {"raw_hex": "..."}                          bytes as given
    {"urgent_hex": "..."}                       bytes as TCP urgent (out-of-band) data
    {"pieces_hex": ["..", ".."], "gap_ms": 50}  bytes in several writes with pauses between
    {"sleep_ms": N}                             stop reading and writing for a while
    {"close": true}                             close the connection (FIN)
    {"reset": true}                             drop the connection (RST)

  Instead of "body_hex", a version reply may give its fields (they win over "body_hex"), which the peer encodes itself
  (texts as UTF-8; an MD5 as 32 hex digits or {"md5_of": "text"}, the digest of that text):
    subtype 0: {"servers": [[name, address, extra], ...]}
    subtype 1: {"version", "archive", "ftp_port", "ftp_server", "user", "password"}
    subtype 2: {"latest", "minimum", "port", "server", "user", "password", "extra",
                "direct": [[version, mode], ...], "chain": [[version, mode], ...],
                "servers": [...], "digests": [[file name, md5], ...]}

  --scenario NAME (or "scenario": NAME in the script) starts from one of the named scripts in
  SCENARIOS below; the script's own members replace the scenario's ("version_reply" is merged
  field by field).

Records (flat objects): {"seq", "conn", "tag", "event": "connect" | "closed" | "packet" |
"file" | "sent" | "error", ...}; "sent" notes a version reply sent ("type", "length"). A packet record has "length", "type", "result", the decoded fields
("user", "password", "text", "part", "adapters", "name", "size", "file_version",
"update_exe_version"; texts as latin-1 code points, so each character is one byte) and "hex"
(the whole packet, for packets up to 2048 bytes). After an upload's end packet a "file" record
gives "name", "file_size", "file_crc32" (zlib) and "pieces" (data sizes, comma-separated).
A packet record gets an "error" field when the packet breaks the format: a body that does not
parse, bytes after the body, or a result word other than 0.
"""

import argparse
import hashlib
import json
import os
import socket
import struct
import sys
import threading
import time
import zlib

MAX_LENGTH = 64 * 1024 * 1024
HEX_LIMIT = 2048
EVENT_OF_PART = {1: "upload_begin", 2: "upload_data", 3: "upload_end"}


# Named scripts for the launcher's scenarios (a client at 1.0.0.3 unless the script says more).
# Servers A, B and A again: two entries with one name and one address, told apart by the third text.
SERVERS_ABA = [["\u670d\u52a1\u5668A", "10.1.0.1:7000", "first"],
               ["\u670d\u52a1\u5668B", "10.2.0.2:7000", "second"],
               ["\u670d\u52a1\u5668A", "10.1.0.1:7000", "third"]]
PATCH_REPLY = {
    "subtype": 2, "latest": "1.0.0.6", "minimum": "1.0.0.1", "port": 2121,
    "server": "patch.example", "user": "patcher", "password": "pw", "extra": "x",
    "direct": [], "chain": [["1.0.0.3", "Ftp"], ["1.0.0.4", "Ftp"], ["1.0.0.5", "Http"]],
    "servers": SERVERS_ABA,
    "digests": [["1.0.0.3TO1.0.0.4.zip", {"md5_of": "patch 1"}],
                ["1.0.0.4TO1.0.0.5.zip", {"md5_of": "patch 2"}],
                ["1.0.0.5TO1.0.0.6.zip", {"md5_of": "patch 3"}]],
}
SCENARIOS = {
    "up_to_date": {"version_reply": {"subtype": 0, "servers": SERVERS_ABA}},
    "patch": {"version_reply": PATCH_REPLY},
    "self_update": {"version_reply": {
        "subtype": 1, "version": "2.0.0.0", "archive": "loader-2.0.0.0.7z", "ftp_port": 21,
        "ftp_server": "127.0.0.1", "user": "tovrin", "password": "secret"}},
    "too_old": {"version_reply": dict(PATCH_REPLY, minimum="1.0.0.4")},
    "too_new": {"version_reply": dict(PATCH_REPLY, latest="1.0.0.2")},
    "unknown_subtype": {"version_reply": {"subtype": 3, "body_hex": ""}},
    "login_refused": {"login_result": 1},
    # After the login reply the connection ends inside the next packet: the launcher's receive
    # fails (a connection closed between packets is only reconnected).
    "receive_failure": {"rules": [{"on": "login", "do": [
        {"default": True}, {"raw_hex": "0c00000001000000"}, {"close": True}]}]},
    # The connection is dropped right after the first login reply, before the machine report can
    # go out; later connections are served.
    "machine_report_failure": {"rules": [
        {"conn": 1, "on": "login", "do": [{"default": True}, {"reset": True}]}]},
}


def scenario_script(name, own):
    """The named scenario with the script's own members over it."""
    base = json.loads(json.dumps(SCENARIOS[name]))
    for key, value in own.items():
        if key == "version_reply" and isinstance(value, dict):
            base.setdefault("version_reply", {}).update(value)
        else:
            base[key] = value
    return base


FIELDS = {"servers", "version", "archive", "ftp_port", "ftp_server", "user", "password", "latest",
          "minimum", "port", "server", "extra", "direct", "chain", "digests"}


def wire_int(n):
    return struct.pack("<i", int(n))


def wire_text(t):
    raw = t.encode("utf-8") if isinstance(t, str) else bytes(t)
    return wire_int(len(raw)) + raw


def wire_md5(value):
    if isinstance(value, dict):
        return hashlib.md5(value["md5_of"].encode("utf-8")).digest()
    raw = bytes.fromhex(value)
    if len(raw) != 16:
        raise ValueError("an MD5 is 16 bytes")
    return raw


def wire_list(items, encode):
    return wire_int(len(items)) + b"".join(encode(i) for i in items)


def version_body(reply):
    """The body of a version reply: from its fields when it gives any, else from body_hex."""
    if not FIELDS & set(reply):
        return bytes.fromhex(reply.get("body_hex", ""))
    subtype = int(reply.get("subtype", 0))
    servers = lambda: wire_list(reply.get("servers", []),
                                lambda e: wire_text(e[0]) + wire_text(e[1]) + wire_text(e[2]))
    pairs = lambda key: wire_list(reply.get(key, []), lambda p: wire_text(p[0]) + wire_text(p[1]))
    if subtype == 0:
        return servers()
    if subtype == 1:
        return (wire_text(reply.get("version", "")) + wire_text(reply.get("archive", "")) +
                wire_int(reply.get("ftp_port", 0)) + wire_text(reply.get("ftp_server", "")) +
                wire_text(reply.get("user", "")) + wire_text(reply.get("password", "")))
    if subtype == 2:
        return (wire_text(reply.get("latest", "")) + wire_text(reply.get("minimum", "")) +
                wire_int(reply.get("port", 0)) + wire_text(reply.get("server", "")) +
                wire_text(reply.get("user", "")) + wire_text(reply.get("password", "")) +
                wire_text(reply.get("extra", "")) + pairs("direct") + pairs("chain") + servers() +
                wire_list(reply.get("digests", []),
                          lambda d: wire_text(d[0]) + wire_md5(d[1])))
    return b""


class Recorder:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.seq = 0
        self.file = open(path, "a", encoding="ascii") if path else None

    def write(self, **fields):
        with self.lock:
            self.seq += 1
            fields = dict(seq=self.seq, t=round(time.time(), 3), **fields)
            if self.file:
                self.file.write(json.dumps(fields, ensure_ascii=True) + "\n")
                self.file.flush()


class Script:
    """The script file, read again when it changes; connections are counted per script."""

    def __init__(self, path, defaults, scenario=None):
        self.path = path
        self.defaults = defaults
        self.scenario = scenario
        self.lock = threading.Lock()
        self.stamp = None
        self.data = self.compose({})
        self.count = 0

    def compose(self, own):
        data = dict(self.defaults)
        name = own.get("scenario", self.scenario)
        if name:
            try:
                own = scenario_script(name, own)
            except KeyError:
                print("no scenario %r" % name, file=sys.stderr)
        data.update(own)
        return data

    def next_connection(self):
        with self.lock:
            if self.path:
                try:
                    st = os.stat(self.path)
                    stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
                except OSError:
                    stamp = None
                if stamp != self.stamp:
                    self.stamp = stamp
                    own = {}
                    if stamp is not None:
                        try:
                            with open(self.path, encoding="utf-8") as f:
                                own = json.load(f)
                        except (OSError, ValueError) as e:
                            print("script unreadable: %s" % e, file=sys.stderr)
                    self.data = self.compose(own)
                    self.count = 0
            self.count += 1
            return self.data, self.count


def le32(data, pos):
    return struct.unpack_from("<i", data, pos)[0]


def text(data, pos):
    """One text at pos: (bytes, next pos), or None when it does not fit."""
    if pos + 4 > len(data):
        return None
    n = le32(data, pos)
    if n < 0 or pos + 4 + n > len(data):
        return None
    return data[pos + 4:pos + 4 + n], pos + 4 + n


def as_text(raw):
    return raw.decode("latin-1")


def packet(ptype, result, body=b""):
    return struct.pack("<iii", 12 + len(body), ptype, result) + body


class Connection(threading.Thread):
    def __init__(self, sock, server, script, number):
        super().__init__(daemon=True)
        self.sock = sock
        self.server = server
        self.script = script
        self.number = number
        self.tag = script.get("tag", "")
        self.counts = {}
        self.upload = None  # [name, crc32, size, piece sizes] of the file being received
        self.open = True

    def record(self, **fields):
        self.server.recorder.write(conn=self.number, tag=self.tag, **fields)

    def recv_exactly(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(min(n - len(buf), 1 << 20))
            if not chunk:
                return None
            buf += chunk
        return bytes(buf)

    def run(self):
        try:
            self.record(event="connect")
            self.on_event("connect", None)
            while self.open:
                head = self.recv_exactly(4)
                if head is None:
                    break
                length = le32(head, 0)
                if length < 12 or length > MAX_LENGTH:
                    self.record(event="error", error="bad length word", length=length)
                    break
                rest = self.recv_exactly(length - 4)
                if rest is None:
                    self.record(event="error", error="closed inside a packet", length=length)
                    break
                self.handle(head + rest)
        except OSError as e:
            self.record(event="error", error=str(e))
        finally:
            self.record(event="closed")
            try:
                self.sock.close()
            except OSError:
                pass

    def handle(self, data):
        length, ptype, result = struct.unpack_from("<iii", data, 0)
        rec = dict(event="packet", length=length, type=ptype, result=result)
        if length <= HEX_LIMIT:
            rec["hex"] = data.hex()
        event = "other"
        end = 12
        ok = True
        if ptype == 10:
            event = "login"
            user = text(data, 12)
            password = text(data, user[1]) if user else None
            if password:
                rec["user"], rec["password"], end = as_text(user[0]), as_text(password[0]), password[1]
            else:
                ok = False
        elif ptype == 3:
            event = "machine_report"
            t = text(data, 12)
            if t:
                rec["text"], end = as_text(t[0]), t[1]
            else:
                ok = False
        elif ptype == 4:
            if length < 16:
                ok = False
            else:
                part = le32(data, 12)
                rec["part"] = part
                event = EVENT_OF_PART.get(part, "other")
                end = 16
                if part == 1:
                    a = text(data, 16)
                    n = text(data, a[1]) if a else None
                    if n:
                        rec["adapters"], rec["name"], end = as_text(a[0]), as_text(n[0]), n[1]
                        self.upload = [rec["name"], 0, 0, []]
                    else:
                        ok = False
                elif part == 2:
                    body = data[16:]
                    rec["size"] = len(body)
                    end = length
                    if not 1 <= len(body) <= 10224:
                        rec["error"] = "data size out of range"
                    if self.upload is None:
                        rec["error"] = "data without begin"
                    else:
                        self.upload[1] = zlib.crc32(body, self.upload[1])
                        self.upload[2] += len(body)
                        self.upload[3].append(str(len(body)))
        elif ptype == 1:
            event = "version"
            fv = text(data, 12)
            uv = text(data, fv[1]) if fv else None
            if uv:
                rec["file_version"], rec["update_exe_version"], end = (
                    as_text(fv[0]), as_text(uv[0]), uv[1])
            else:
                ok = False
        if not ok:
            rec["error"] = "body does not parse"
        elif end != length:
            rec["error"] = "%d bytes after the body" % (length - end)
        elif result != 0:
            rec["error"] = "result word is %d; the launcher sends 0" % result
        self.record(**rec)
        if event == "upload_end" and self.upload is not None:
            name, crc, size, pieces = self.upload
            self.record(event="file", name=name, file_size=size, file_crc32=crc & 0xffffffff,
                        pieces=",".join(pieces))
            self.upload = None
        self.on_event(event, rec)

    def on_event(self, event, rec):
        self.counts[event] = self.counts.get(event, 0) + 1
        nth = self.counts[event]
        for rule in self.script.get("rules", []):
            if rule.get("on") != event:
                continue
            if "conn" in rule and rule["conn"] != self.number:
                continue
            if "nth" in rule and rule["nth"] != nth:
                continue
            for action in rule.get("do", []):
                if not self.open:
                    return
                self.act(action, event, rec)
            return
        self.default(event, rec)

    def default(self, event, rec):
        if event == "login":
            self.sock.sendall(packet(10, int(self.script.get("login_result", 0))))
        elif event == "version":
            reply = self.script.get("version_reply", {})
            try:
                body = version_body(reply)
            except (KeyError, IndexError, TypeError, ValueError) as e:
                self.record(event="error", error="version reply of the script: %s" % e)
                return
            self.sock.sendall(packet(1, int(reply.get("subtype", 0)), body))
            self.record(event="sent", type=1, length=12 + len(body))

    def act(self, action, event, rec):
        if action.get("default"):
            self.default(event, rec)
        elif "send" in action:
            s = action["send"]
            self.sock.sendall(packet(int(s.get("type", 0)), int(s.get("result", 0)),
                                     bytes.fromhex(s.get("body_hex", ""))))
        elif "raw_hex" in action:
            self.sock.sendall(bytes.fromhex(action["raw_hex"]))
        elif "urgent_hex" in action:
            self.sock.send(bytes.fromhex(action["urgent_hex"]), socket.MSG_OOB)
        elif "pieces_hex" in action:
            gap = action.get("gap_ms", 50) / 1000.0
            for i, piece in enumerate(action["pieces_hex"]):
                if i:
                    time.sleep(gap)
                self.sock.sendall(bytes.fromhex(piece))
        elif "sleep_ms" in action:
            time.sleep(action["sleep_ms"] / 1000.0)
        elif action.get("close"):
            self.open = False
            self.sock.shutdown(socket.SHUT_RDWR)
        elif action.get("reset"):
            self.open = False
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.sock.close()


class Server:
    def __init__(self, args):
        self.recorder = Recorder(args.record)
        defaults = {
            "tag": "",
            "login_result": args.login_result,
            "version_reply": {"subtype": args.version_subtype, "body_hex": args.version_body_hex},
            "rules": [],
        }
        self.script = Script(args.script, defaults, args.scenario)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", args.port))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]

    def serve(self):
        while True:
            sock, _ = self.listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            data, number = self.script.next_connection()
            Connection(sock, self, data, number).start()


def main():
    p = argparse.ArgumentParser(description="Packet server peer for the launcher's link.")
    p.add_argument("--port", type=int, default=0, help="TCP port on 127.0.0.1; 0 picks a free one")
    p.add_argument("--port-file", help="write the port number to this file once listening")
    p.add_argument("--record", help="append one JSON object per received packet to this file")
    p.add_argument("--script", help="JSON script of behaviours, read again when it changes")
    p.add_argument("--login-result", type=int, default=0, help="default login reply result")
    p.add_argument("--version-subtype", type=int, default=0, help="default version reply subtype")
    p.add_argument("--version-body-hex", default="", help="default version reply body (hex)")
    p.add_argument("--scenario", choices=sorted(SCENARIOS), help="start from a named script")
    args = p.parse_args()
    server = Server(args)
    print("PORT %d" % server.port, flush=True)
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % server.port)
        os.replace(tmp, args.port_file)
    try:
        server.serve()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
