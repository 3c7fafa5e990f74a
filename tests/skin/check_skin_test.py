#!/usr/bin/python3
"""scripts/check-skin on the demo's skin and on broken copies of it, and its XML reader held
against the launcher's own (interface_config_dump, built from the launcher's sources).

  check_skin_test.py [--dump PATH-OF-interface_config_dump]
                     [--web-address-dump PATH-OF-web_address_dump] [unittest arguments]
"""

import importlib.machinery
import importlib.util
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(ROOT, "scripts", "check-skin")
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus", "interface_config_fuzz")
DUMP = None
WEB_ADDRESS_DUMP = None


def load(name, path):
    loader = importlib.machinery.SourceFileLoader(name, path)
    spec = importlib.util.spec_from_loader(name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


check_skin = load("check_skin", CHECK)
make_skin = load("make_skin", os.path.join(ROOT, "demo", "make-skin.py"))
broken = load("make_broken_skins", os.path.join(HERE, "make-broken-skins.py"))


def make_demo_skin(folder, *options):
    subprocess.run([sys.executable, os.path.join(ROOT, "demo", "make-skin.py"), folder] + list(options),
                   check=True)


_made = []


def copy_demo_skin(folder):
    """The demo's skin, drawn once (it takes a while) and copied for each case."""
    if not _made:
        _made.append(tempfile.mkdtemp(prefix="check-skin.demo."))
        make_demo_skin(_made[0])
    shutil.copytree(_made[0], folder, dirs_exist_ok=True)


def write(path, data, mode="w"):
    with open(path, mode + ("b" if isinstance(data, bytes) else "")) as f:
        f.write(data)


def run_check(folder):
    r = subprocess.run([CHECK, folder], capture_output=True, encoding="utf-8")
    lines = r.stdout.splitlines()
    faults = [l[9:] for l in lines if l.startswith("FAULT    ")]
    warnings = [l[9:] for l in lines if l.startswith("WARNING  ")]
    boxes = [l[9:] for l in lines if l.startswith("box:     ")]
    return r.returncode, faults, warnings, boxes, r.stdout + r.stderr


def set_attr(folder, element, attribute, value):
    """Sets an attribute of the description; a str value is written in UTF-8, bytes as they are."""
    path = os.path.join(folder, "InterfaceConfig.xml")
    with open(path, "rb") as f:
        data = f.read()
    raw = value if isinstance(value, bytes) else value.encode("utf-8")
    data, n = re.subn(rb'(<%s\b[^>]*?\s%s=")[^"]*(")' % (element.encode(), attribute.encode()),
                      lambda m: m.group(1) + raw + m.group(2), data, count=1)
    assert n == 1, (element, attribute)
    with open(path, "wb") as f:
        f.write(data)


def skin_file(folder, name):
    return os.path.join(folder, "skin", name)


def write_solid_bmp(path, w, h, colour=(255, 255, 255)):
    make_skin.write_bmp(path, w, h, [[colour] * w for _ in range(h)])


def patch_bytes(path, offset, fmt, *values):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(struct.pack(fmt, *values))


def truncate(path, drop):
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) - drop)


def rgb_picture(folder):
    from PIL import Image
    Image.new("RGB", (make_skin.W, make_skin.H), (20, 40, 80)).save(skin_file(folder, "background.png"))


def gif_picture(folder):
    """The picture as a GIF with a transparent colour, which the picture reader gives no alpha."""
    from PIL import Image
    Image.open(skin_file(folder, "background.png")).convert("RGB").convert("P").save(
        skin_file(folder, "background.gif"), transparency=0)
    set_attr(folder, "Background", "Picture", "background.gif")


def picture_as_bmp(folder, mode):
    from PIL import Image
    Image.open(skin_file(folder, "background.png")).convert(mode).save(skin_file(folder, "background.bmp"))
    set_attr(folder, "Background", "Picture", "background.bmp")


def no_declaration_gbk(folder):
    """The description in code page 936 without an XML declaration, as many are written."""
    path = os.path.join(folder, "InterfaceConfig.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = text.split("\n", 1)[1].replace('Text1="c1017"', 'Text1="状态"')
    with open(path, "w", encoding="gbk") as f:
        f.write(text)


# (name, change to the demo's skin folder, exit code, fault texts, warning texts); each text must
# be found in one line of its kind, and with an empty list there must be no line of that kind.
CASES = [
    ("mask_of_another_size", lambda d: write_solid_bmp(skin_file(d, "mask.bmp"), 300, 190), 1,
     ["mask.bmp (the mask): 300x190, but the picture is 600x380"], None),
    ("mask_of_one_colour", lambda d: write_solid_bmp(skin_file(d, "mask.bmp"), 600, 380), 1,
     ["mask.bmp (the mask): all of one colour. The picture's window keeps the pixels whose colour "
      "differs from the top-left one: none, so the picture is not seen at all, only the controls"], []),
    ("picture_without_alpha", rgb_picture, 0, [],
     ["background.png (the background picture): a PNG without alpha. The launcher draws the picture "
      "with its per-pixel alpha, and this one gives every pixel alpha 0"]),
    ("picture_gif_with_a_transparent_colour", gif_picture, 0, [],
     ["background.gif (the background picture): a GIF without alpha"]),
    ("picture_as_a_32_bit_bmp", lambda d: picture_as_bmp(d, "RGBA"), 0, [],
     ["background.bmp (the background picture): a 32-bit BMP. The launcher draws the picture with "
      "its per-pixel alpha: under Wine the fourth byte of each pixel is taken as alpha"]),
    ("picture_as_a_24_bit_bmp", lambda d: picture_as_bmp(d, "RGB"), 0, [],
     ["background.bmp (the background picture): a BMP without alpha"]),
    ("picture_missing", lambda d: os.remove(skin_file(d, "background.png")), 1,
     ["background.png (the background picture): missing. The launcher says so in a box, and its "
      "windows take the picture's size, 0 x 0: nothing of the launcher is seen"], None),
    ("picture_not_an_image", lambda d: write(skin_file(d, "background.png"), "text"), 1,
     ["background.png (the background picture): unreadable as an image"], None),
    ("bar_cut_short", lambda d: truncate(skin_file(d, "bar1020.bmp"), 10), 1,
     ["bar1020.bmp (Control1020 (NowProgress) Bar): a broken bitmap: its pixel data is cut short "
      "(14774 of 14784 bytes); the launcher does not refuse it, so no box names it"], None),
    ("button_rle_of_24_bits", lambda d: patch_bytes(skin_file(d, "b1024_normal.bmp"), 30, "<I", 1), 1,
     ["b1024_normal.bmp (Control1024 (GameConfig) Normal): a broken bitmap: its compression (RLE8)"], None),
    ("button_pixels_past_the_end", lambda d: patch_bytes(skin_file(d, "b1025_hover.bmp"), 10, "<I", 10 ** 6), 1,
     ["b1025_hover.bmp (Control1025 (Homepage) Hover): a broken bitmap: its pixel data would start"], None),
    ("button_of_two_planes", lambda d: patch_bytes(skin_file(d, "start_busy.bmp"), 26, "<H", 2), 1,
     ["start_busy.bmp (Control1022 (StartGame) Busy): not loadable: it has 2 planes"], None),
    ("hidden_entry_needs_no_images",
     lambda d: [make_demo_skin(d, "--xml-only", "--hide", "1033")] +
               [os.remove(skin_file(d, "b1033_%s.bmp" % k)) for k in ("normal", "hover", "pressed")],
     0, [], []),
    ("control_reaching_out", lambda d: set_attr(d, "Control1024", "Left", "560"), 0, [],
     ["Control1024 (GameConfig) at 560,256 116x32 reaches outside the window (600x380)"]),
    ("control_wholly_out", lambda d: set_attr(d, "Control1017", "Top", "-40"), 0, [],
     ["Control1017 (ProgressInfo) at 30,-40 410x20 lies wholly outside the window"]),
    ("control_in_a_cut_corner", lambda d: (set_attr(d, "Control1031", "Left", "0"),
                                           set_attr(d, "Control1031", "Top", "0")), 0, [],
     ["Control1031 (Minimize) lies partly where the mask cuts the picture away: that part is drawn "
      "all the same"]),
    ("image_smaller_than_its_button", lambda d: write_solid_bmp(skin_file(d, "b1032_hover.bmp"), 10, 10), 0, [],
     ["Control1032 (Colse) Hover: the image is 10x10 but the button 24x20: it is not covering the button"]),
    ("link_to_a_script", lambda d: set_attr(d, "Kind1025", "URL", "javascript:alert(1)"), 0, [],
     ["Control1025 (Homepage): the address 'javascript:alert(1)' is not one the launcher opens"]),
    ("link_with_a_blank", lambda d: set_attr(d, "Kind1038", "URL", "http://example.com/a b"), 0, [],
     ["Control1038 (FAQ): the address 'http://example.com/a b' is not one"]),
    ("link_without_a_host", lambda d: set_attr(d, "Kind1026", "URL", "https:///x"), 0, [],
     ["Control1026 (GameBBS): the address 'https:///x' is not one"]),
    ("pane_on_a_file", lambda d: set_attr(d, "Kind1029", "URL", "file:///c:/x.html"), 0, [],
     ["Control1029 (Browser1029): the address 'file:///c:/x.html' is not one the launcher opens"
      " (http or https, a host, a port up to 65535, only address characters: no blank, quote,"
      " control or non-ASCII byte, none of <>^`|{}\\, '%' only before two hex digits):"
      " the pane stays empty"]),
    # Refused by the launcher although nothing in them breaks a command line.
    ("link_with_a_lone_percent", lambda d: set_attr(d, "Kind1037", "URL", "http://example.com/100%"), 0, [],
     ["Control1037 (Movie): the address 'http://example.com/100%' is not one"]),
    ("link_with_a_port_too_large", lambda d: set_attr(d, "Kind1039", "URL", "http://example.com:65536/"), 0, [],
     ["Control1039 (RankingList): the address 'http://example.com:65536/' is not one"]),
    ("pane_with_a_name_in_936", lambda d: set_attr(d, "Kind1028", "URL", "http://example.com/新闻.html".encode("gbk")), 0,
     [], ["Control1028 (Browser1028): the address 'http://example.com/"]),
    ("link_with_an_at_sign_in_the_user", lambda d: set_attr(d, "Kind1040", "URL", "http://a@b@example.com/"), 0, [],
     ["Control1040 (PathDownload): the address 'http://a@b@example.com/' is not one"]),
    # The identifier goes in percent-encoded, so a quote in it leaves the address one.
    ("distribution_id_with_a_quote", lambda d: write(os.path.join(d, "DistributeID.dat"), b'x" --y "z\r\n'), 0,
     [], []),
    ("numbers_and_flags_read_leniently", lambda d: (set_attr(d, "Control1024", "Width", "116px"),
                                                     set_attr(d, "Control1031", "Shown", "yes")), 0, [],
     ["Control1024 (GameConfig): Width='116px' is no plain number; the launcher reads it as 116",
      "Control1031 (Minimize): Shown='yes' is read as false"]),
    ("skin_folder_without_separator", lambda d: set_attr(d, "SkinFolder", "Path", "skin"), 1,
     ["skinbackground.png (the background picture): missing", "skinmask.bmp (the mask): missing"],
     ["the skin folder 'skin' does not end with '\\'"]),
    ("list_not_shown", lambda d: make_demo_skin(d, "--xml-only", "--hide", "1047"), 0, [],
     ["Control1047 (ServerList) is not shown: the list box stays where the dialog template puts it"]),
    ("label_and_bar_not_shown", lambda d: make_demo_skin(d, "--xml-only", "--hide", "1019,1021"), 0, [],
     ["Control1019 (NewVersion) is not shown: the label stays where the dialog template puts it "
      "(near the window's top left) and its texts are still drawn there",
      "Control1021 (TotalProgress) is not shown: the bar stays where the dialog template puts it "
      "(near the window's top) and its black frame is still drawn there"]),
    ("description_in_936_without_declaration", no_declaration_gbk, 0, [], []),
    # Declared UTF-8, a 936 lead byte takes the closing quote into its character.
    ("description_in_936_declared_utf8", lambda d: set_attr(d, "Control1017", "Text1", "x唷".encode("gbk")), 1,
     ["InterfaceConfig.xml is no XML the launcher reads (line 6: unreadable attribute in element <Control1017>)"], None),
    ("text_after_the_root",
     lambda d: write(os.path.join(d, "InterfaceConfig.xml"), "trailing & text", "a"), 0, [], []),
    ("element_after_the_root_that_does_not_match",
     lambda d: write(os.path.join(d, "InterfaceConfig.xml"), "<a></b>", "a"), 1,
     ["InterfaceConfig.xml is no XML the launcher reads (line 67: element <a> has no matching end tag)"], None),
    ("root_that_does_not_end",
     lambda d: write(os.path.join(d, "InterfaceConfig.xml"), "<Interface><SkinFolder Path='skin\\'/>"), 1,
     ["InterfaceConfig.xml is no XML the launcher reads (line 1: element <Interface> has no matching end tag)"], None),
    ("repeated_attribute",
     lambda d: set_attr(d, "Background", "Mask", 'mask.bmp" Mask="mask.bmp'), 1,
     ["InterfaceConfig.xml is no XML the launcher reads (line 4: attribute Mask repeated in <Background>)"], None),
]


class DemoSkin(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="check-skin.")
        self.addCleanup(shutil.rmtree, self.dir)

    def test_the_demo_skin_has_no_fault_and_no_warning(self):
        copy_demo_skin(self.dir)
        shutil.copy(os.path.join(ROOT, "demo", "DistributeID.dat"), self.dir)
        rc, faults, warnings, boxes, out = run_check(self.dir)
        self.assertEqual((0, "0 faults, 0 warnings\n"), (rc, out))

    def test_a_folder_that_is_not_there(self):
        rc, _, _, _, out = run_check(os.path.join(self.dir, "none"))
        self.assertEqual(2, rc)
        self.assertIn("is no folder", out)


class BrokenCopies(unittest.TestCase):
    """The copies of broken-skins.txt: the boxes the launcher's end-to-end test sees."""

    def test_the_check_names_the_boxes_the_launcher_shows(self):
        with tempfile.TemporaryDirectory(prefix="check-skin.") as t:
            copy_demo_skin(os.path.join(t, "skin"))
            subprocess.run([sys.executable, os.path.join(HERE, "make-broken-skins.py"),
                            os.path.join(t, "skin"), os.path.join(t, "broken")], check=True)
            cases = broken.read_cases()
            self.assertGreaterEqual(len(cases), 1)
            for c in cases:
                with self.subTest(case=c["name"]):
                    rc, faults, _, boxes, out = run_check(os.path.join(t, "broken", c["name"]))
                    self.assertEqual(1, rc, out)
                    self.assertEqual(c["boxes"], boxes, out)
                    self.assertEqual(c["ends"] == "quits", any("and quits" in f for f in faults), out)

    def test_each_fault_and_warning(self):
        for name, change, code, fault_texts, warning_texts in CASES:
            with self.subTest(case=name), tempfile.TemporaryDirectory(prefix="check-skin.") as d:
                copy_demo_skin(d)
                change(d)
                rc, faults, warnings, _, out = run_check(d)
                self.assertEqual(code, rc, out)
                for wanted, got in ((fault_texts, faults), (warning_texts, warnings)):
                    if wanted is None:
                        continue
                    if not wanted:
                        self.assertEqual([], got, out)
                    for text in wanted:
                        self.assertTrue(any(text in line for line in got), "%r not in:\n%s" % (text, out))


class WebAddressRule(unittest.TestCase):
    """The check's web-address rule against the launcher's (web_address_dump), on the web-address
    fuzz target's seeds, the cases below and mutants of them."""

    # The fuzz target's starts, chosen by the first byte of each seed.
    STARTS = [b"", b"http://", b"https://", b"HTTP://h", b"http://[", b"http://u:p@h:80/",
              b"http://127.0.0.1:9/?utm_medium="]
    ADDRESSES = [b"http://x", b"HTTPS://u:p@h:8080/a%20b?q=(1)#f", b"http://[::1]:80/", b"http://[::1]",
                 b"http://[::1]x/", b"http://[]/", b"http://[fe80::1%25e]/", b"http://h:/", b"http://h:0",
                 b"http://h:65535", b"http://h:65536", b"http://h:000080", b"http://:80/", b"http:///a",
                 b"http://@h/", b"http://u@/", b"http://a@b@c/", b"http://u\"@h/", b"http://h/a@b:c[d]",
                 b"http://h?x@y", b"http://h#a#b", b"http://a&b/", b"http://a[b]/", b"http://h/%", b"http://h/%2",
                 b"http://h/%zz", b"http://h/%41", b"http://h/\xe4\xb8\xad", b"http://\xe4\xb8\xad/", b"http://h/ ",
                 b"http://h/\x7f", b"http://h\\x/", b"javascript:alert(1)", b"file:///c:/a", b"https", b"hTtPs://h"]
    PIECES = [b"", b"%", b"%4", b"%41", b"@", b":", b"::", b"[", b"]", b"/", b"?", b"#", b"8080", b"99999",
              b"\"", b" ", b"\t", b"\x80", b"\xff", b"&", b"|", b"\\", b"~", b"_", b"-", b".", b"a"]

    def test_the_check_judges_addresses_as_the_launcher_does(self):
        if not WEB_ADDRESS_DUMP:
            self.skipTest("needs --web-address-dump")
        addresses = list(self.ADDRESSES)
        seeds = os.path.join(ROOT, "tests", "fuzz", "corpus", "web_address_fuzz")
        for name in sorted(os.listdir(seeds)):
            with open(os.path.join(seeds, name), "rb") as f:
                data = f.read()
            if data:
                addresses.append(self.STARTS[data[0] % len(self.STARTS)] + data[1:])
        rnd = random.Random(16)
        for base in list(addresses):
            for _ in range(60):
                a = bytearray(base)
                for _ in range(rnd.randint(1, 3)):
                    at = rnd.randrange(len(a) + 1)
                    if rnd.random() < 0.6:
                        a[at:at] = rnd.choice(self.PIECES)
                    else:
                        del a[at:at + rnd.randint(1, 3)]
                addresses.append(bytes(a))
        r = subprocess.run([WEB_ADDRESS_DUMP], input="".join(a.hex() + "\n" for a in addresses),
                           capture_output=True, text=True, check=True)
        theirs = r.stdout.split()
        self.assertEqual(len(addresses), len(theirs))
        accepted = 0
        for address, judged in zip(addresses, theirs):
            self.assertEqual(judged == "1", check_skin.is_web_address(address), address)
            accepted += judged == "1"
        # Both answers must be common, or the comparison says little.
        self.assertGreater(accepted, 100)
        self.assertGreater(len(addresses) - accepted, 100)

    def test_the_identifier_is_encoded_as_the_launcher_encodes_it(self):
        self.assertEqual(b"demo-7", check_skin.percent_encode(b"demo-7"))
        self.assertEqual(b"Az09-._~%22%20%25%0D%0A%E4%FF", check_skin.percent_encode(b'Az09-._~" %\r\n\xe4\xff'))


class Reader(unittest.TestCase):
    """The check's XML reader against the launcher's, on the skin reader's fuzz corpus and on
    mutants of the demo's description."""

    def ours(self, data):
        try:
            top = check_skin.parse_xml(data)
        except check_skin.XmlError:
            return ["parsed 0", "read 0"]
        skin, _ = check_skin.read_description(top)
        if not skin:
            return ["parsed 1", "read 0"]
        out = ["parsed 1", "read 1"]
        out += ["%s %s" % (k, skin.fields[k].hex()) for k in ("Path", "Picture", "Mask")]
        out.append("UpdateWithoutClick %d" % check_skin.to_bool(skin.fields["UpdateWithoutClick"]))
        for e in skin.entries:
            for k in check_skin.COMMON_FIELDS + check_skin.KIND_FIELDS[e.kind]:
                v = e.fields[k]
                if k in ("Shown", "Bold", "DefaultStyle"):
                    out.append("%s %d" % (k, check_skin.to_bool(v)))
                elif k in ("Left", "Top", "Width", "Height"):
                    out.append("%s %d" % (k, check_skin.to_int(v)))
                elif k in ("Red", "Green", "Blue"):
                    out.append("%s %d" % (k, min(check_skin.to_uint(v), 255)))
                elif k == "Size":
                    out.append("%s %d" % (k, check_skin.to_uint(v)))
                else:
                    out.append("%s %s" % (k, v.hex()))
        return out

    def theirs(self, paths):
        """The launcher's reading of each file, by path."""
        r = subprocess.run([DUMP] + paths, capture_output=True, text=True, check=True)
        out = {}
        for line in r.stdout.splitlines():
            if line.startswith("file "):
                current = out.setdefault(line[5:], [])
            else:
                current.append(line)
        return out

    def test_the_check_reads_as_the_launcher_reads(self):
        if not DUMP:
            self.skipTest("needs --dump")
        with tempfile.TemporaryDirectory(prefix="check-skin.") as t:
            paths = [os.path.join(CORPUS, name) for name in sorted(os.listdir(CORPUS))]
            copy_demo_skin(t)
            with open(os.path.join(t, "InterfaceConfig.xml"), "rb") as f:
                base = f.read()
            pieces = [b"&", b"&amp;", b"&#x41;", b"&#65;", b"&#x;", b"&#;", b"&#x4x1;", b"&bogus;",
                      b'"', b"'", b"<", b">", b"/", b"=", b" ", b"\r", b"\n", b"\0", b"<!--", b"-->",
                      b"<![CDATA[", b"]]>", b"<?xml", b"?>", b"<!DOCTYPE x>", b"\xc4", b"\xe4\xb8\xad",
                      b"\xef\xbb\xbf", b"<a>", b"</a>", b"<b/>", b"x", b"-1", b"99999999999", b"3000000000", b"4294967295",
                      b" 7", b"+8", b"TRUE",
                      b' encoding="GBK" ', b"\x7f"]
            values = [m.span(1) for m in re.finditer(rb'="([^"]*)"', base)]
            rnd = random.Random(18)
            for i in range(2000):
                data = bytearray(base)
                # One value in two is replaced whole (numbers, flags); the rest is cut and spliced.
                if rnd.random() < 0.5:
                    a, b = rnd.choice(values)
                    data[a:b] = rnd.choice(pieces)
                for _ in range(rnd.randint(0, 3)):
                    at = rnd.randrange(len(data))
                    op = rnd.random()
                    if op < 0.4:
                        data[at:at] = rnd.choice(pieces)
                    elif op < 0.7:
                        del data[at:at + rnd.randint(1, 6)]
                    else:
                        data[at] = rnd.randrange(256)
                paths.append(os.path.join(t, "mutant%04d.xml" % i))
                write(paths[-1], bytes(data))
            paths.append(os.path.join(t, "InterfaceConfig.xml"))
            theirs = self.theirs(paths)
            read_whole = 0
            for path in paths:
                with open(path, "rb") as f:
                    ours = self.ours(f.read())
                self.assertEqual(theirs[path], ours, path)
                read_whole += ours[1] == "read 1"
            # The mutants must reach the reading of the entries, not only the parser's refusals.
            self.assertGreater(read_whole, 100)

if __name__ == "__main__":
    args = sys.argv[1:]
    while len(args) >= 2 and args[0] in ("--dump", "--web-address-dump"):
        if args[0] == "--dump":
            DUMP = args[1]
        else:
            WEB_ADDRESS_DUMP = args[1]
        args = args[2:]
    try:
        unittest.main(argv=[sys.argv[0]] + args, verbosity=1)
    finally:
        for d in _made:
            shutil.rmtree(d, ignore_errors=True)
