#!/usr/bin/python3
"""Makes the broken copies of a skin that broken-skins.txt describes.

  make-broken-skins.py SKIN OUT

SKIN is a folder made by demo/make-skin.py (InterfaceConfig.xml and skin/). OUT gets one folder
per case with the broken copy and its expected.txt (code page 936, CR LF, as the launcher's test
reads it: "runs" or "quits", then one box text a line), and cases.txt with the case names.
"""

import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_cases(path=os.path.join(HERE, "broken-skins.txt")):
    """[(name, [operation words...], ending, [box texts])] in file order."""
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("["):
                cases.append({"name": line.strip("[]"), "ops": [], "ends": None, "boxes": []})
            elif line in ("runs", "quits"):
                cases[-1]["ends"] = line
            elif line.startswith("box "):
                m = re.fullmatch(r'box "(.*)"', line)
                cases[-1]["boxes"].append(m.group(1))
            else:
                cases[-1]["ops"].append(line)
    return cases


def apply(op, folder):
    word, _, rest = op.partition(" ")
    path = lambda p: os.path.join(folder, *p.split("/"))
    if word == "remove":
        for p in rest.split():
            os.remove(path(p))
    elif word == "copy":
        a, b = rest.split()
        shutil.copyfile(path(a), path(b))
    elif word == "truncate":
        p, n = rest.split()
        with open(path(p), "r+b") as f:
            f.truncate(os.path.getsize(path(p)) - int(n))
    elif word == "write":
        p, _, text = rest.partition(" ")
        with open(path(p), "w") as f:
            f.write(text)
    elif word == "drop":
        element, attribute = rest.split()
        xml = path("InterfaceConfig.xml")
        with open(xml, encoding="utf-8", newline="") as f:
            text = f.read()
        pattern = r'(<%s\b[^>]*?)\s%s="[^"]*"' % (re.escape(element), re.escape(attribute))
        text, n = re.subn(pattern, r"\1", text, count=1)
        if n != 1:
            raise SystemExit("make-broken-skins: no %s in <%s>" % (attribute, element))
        with open(xml, "w", encoding="utf-8", newline="") as f:
            f.write(text)
    else:
        raise SystemExit("make-broken-skins: unknown operation %r" % op)


def main():
    skin, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    cases = read_cases()
    for c in cases:
        dest = os.path.join(out, c["name"])
        shutil.rmtree(dest, ignore_errors=True)
        os.makedirs(dest)
        shutil.copyfile(os.path.join(skin, "InterfaceConfig.xml"), os.path.join(dest, "InterfaceConfig.xml"))
        shutil.copytree(os.path.join(skin, "skin"), os.path.join(dest, "skin"))
        for op in c["ops"]:
            apply(op, dest)
        with open(os.path.join(dest, "expected.txt"), "w", encoding="gbk", newline="\r\n") as f:
            f.write("\n".join([c["ends"]] + c["boxes"]) + "\n")
    with open(os.path.join(out, "cases.txt"), "w", newline="\r\n") as f:
        f.write("\n".join(c["name"] for c in cases) + "\n")


if __name__ == "__main__":
    main()
