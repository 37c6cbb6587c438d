#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

    make_corpus.py [--seeds <tl_fuzz_seeds program>] [<repo root>]

Seeds are small, valid (or nearly valid) inputs built from the formats'
layouts and the project's own fixtures, each with the leading bytes its
target reads as choices (see the target's source). Run it again after a
format or a target's input layout changes; libFuzzer grows its own corpus
from these (scripts/fuzz.sh keeps that in build/). The seeds that need the
libraries' own writers (compiled scripts, shared-model forms) come from the
tl_fuzz_seeds program of the native build (build/native/fuzz/tl_fuzz_seeds).
"""
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ARGS = sys.argv[1:]
SEEDS = None
if ARGS[:1] == ["--seeds"]:
    SEEDS, ARGS = ARGS[1], ARGS[2:]
ROOT = os.path.abspath(ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), ".."))
SEEDS = SEEDS or os.path.join(ROOT, "build", "native", "fuzz", "tl_fuzz_seeds")
OUT = os.path.join(ROOT, "fuzz", "corpus")


def u8(*v):
    return struct.pack("<%dB" % len(v), *v)


def u16(*v):
    return struct.pack("<%dH" % len(v), *v)


def u32(*v):
    return struct.pack("<%dI" % len(v), *v)


def i32(*v):
    return struct.pack("<%di" % len(v), *v)


def put(target, name, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


def arc_str(text):
    """YStr archive form: n = length + 1, the bytes and a zero."""
    raw = text.encode("latin-1")
    return u32(len(raw) + 1) + raw + b"\0"


# ---- packed blocks: step, seek position, then the file ----
def packed_block():
    data = os.path.join(ROOT, "yem", "tests", "data")
    for name in sorted(os.listdir(data)):
        if name.endswith(".pak"):
            put("packed_block", name, u32(100, 50) + read(os.path.join("yem/tests/data", name)))


# ---- chunk container: read mode byte, then the container ----
def uof(tree):
    """tree: (tag, flags, version, data, children). Headers first in
    pre-order, then the data blocks in the same order."""
    order = []

    def walk(node):
        order.append(node)
        for child in node[4]:
            walk(child)

    walk(tree)

    def header_size(node):
        tag, flags, version, data, children = node
        size = 12
        if flags & 1:
            size += 2 + len(tag) + 1
        if flags & 2:
            size += 4
        if flags & 8:
            size += 4
        if flags & 32:
            size += 4
        return size

    offsets = {}
    pos = 0
    for node in order:
        offsets[id(node)] = pos
        pos += header_size(node)
    headers_end = pos
    data_offsets = {}
    for node in order:
        data_offsets[id(node)] = pos
        pos += len(node[3])

    def end_of(node):
        last = node
        while last[4]:
            last = last[4][-1]
        return offsets[id(last)] + header_size(last)

    out = bytearray()
    for node in order:
        tag, flags, version, data, children = node
        out += tag[:4].encode().ljust(4, b" ") + u32(end_of(node)) + u16(flags, len(children))
        if flags & 1:
            out += u16(len(tag) + 1) + tag.encode() + b"\0"
        if flags & 2:
            out += u32(version)
        if flags & 8:
            out += u32(len(data))
        if flags & 32:
            out += u32(data_offsets[id(node)])
    assert len(out) == headers_end
    for node in order:
        out += node[3]
    return bytes(out)


def chunk_container():
    full = 2 | 8 | 32
    leaf = ("DATA", full | 1, 0x10002, b"leaf data", [])
    tree = ("ROOT", full, 0x10000, b"root", [("LIST", full, 1, b"", [leaf, ("MORE", 8 | 32, 0, b"xyz", [])])])
    put("chunk_container", "tree_all", u8(1) + uof(tree))
    put("chunk_container", "tree_levels", u8(2) + uof(tree))
    put("chunk_container", "headers_only", u8(1) + uof(("ROOT", 0, 0, b"", [("A", 0, 0, b"", [])])))


# ---- archive forms: form byte, then the form ----
def arc_forms():
    put("arc_forms", "string", u8(0) + arc_str("hello"))
    put("arc_forms", "null_string", u8(0) + u32(1) + b"\0")
    put("arc_forms", "ints", u8(1) + u32(3) + i32(1, -2, 300000))
    put("arc_forms", "strings", u8(2) + u32(2) + arc_str("a") + arc_str("bc"))
    buckets = [b""] * 256
    put("arc_forms", "hash", u8(3) + b"".join(u32(1 if i == 7 else 0) + (arc_str("key") + i32(5) if i == 7 else b"")
                                             for i in range(256)))
    pixels = bytes(range(2 * 2 * 4))
    put("arc_forms", "image32", u8(4) + i32(2, 2, 4, 16) + u32(4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000) + pixels)
    put("arc_forms", "image16", u8(4) + i32(1, 2, 2, 4) + u32(2, 0x7C00, 0x3E0, 0x1F, 0x8000) + bytes(4))


# ---- property database: 0 text, 1 archive ----
def propdb():
    text = b"Root = 'top' {\r\n\tGlobal {\r\n\t\tName = 'x y'\r\n\t\tCount = 3\r\n\t}\r\n\tOther = ''\r\n}\r\n"
    put("propdb", "text", u8(0) + text)
    put("propdb", "loose", u8(0) + b"R = 'v' {A {B = '1'} C = ''}")

    def node(name, value, children):
        return arc_str(name) + arc_str(value) + u32(len(children)) + b"".join(children)

    put("propdb", "archive", u8(1) + node("Root", "top", [node("A", "1", []), node("B", "", [node("C", "x", [])])]))


# ---- images: format byte (0 TGA, 1 PCX, 2 JPEG, 3 JPEG pixels only) ----
def tga(width, height, bits, rle, top_left):
    descriptor = (0x20 if top_left else 0) | (8 if bits == 32 else 0)
    header = u8(0, 0, 10 if rle else 2) + bytes(5) + u16(0, 0, width, height) + u8(bits, descriptor)
    pixel = bytes(range(bits // 8))
    if not rle:
        return header + pixel * (width * height)
    body = b""
    for _ in range(height):
        body += u8(0x80 | (width - 1)) + pixel
    return header + body


def pcx(width, height, planes):
    header = u8(10, 5, 1, 8) + u16(0, 0, width - 1, height - 1, 72, 72) + bytes(48) + u8(0, planes)
    header += u16(width + (width & 1), 1, 0, 0) + bytes(54)
    row = b""
    for _ in range(planes):
        row += u8(0xC0 | (width + (width & 1))) + u8(0x42)
    body = row * height
    palette = u8(12) + bytes(range(256)) * 3 if planes == 1 else b""
    return header + body + palette


def images():
    put("images", "tga24", u8(0) + tga(3, 2, 24, False, False))
    put("images", "tga32_rle", u8(0) + tga(4, 2, 32, True, True))
    put("images", "tga16", u8(0) + tga(2, 2, 16, False, True))
    put("images", "pcx8", u8(1) + pcx(3, 2, 1))
    put("images", "pcx24", u8(1) + pcx(4, 2, 3))
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "x.jpg")
        if subprocess.run(["convert", "-size", "8x6", "gradient:red-blue", "-quality", "50", path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            with open(path, "rb") as f:
                jpeg = f.read()
            put("images", "jpeg", u8(2) + jpeg)
            put("images", "jpeg_pixels", u8(3) + jpeg)


# ---- message records: the record as received ----
def record(tag, cmd, payload):
    size = max(16, 12 + 4 + len(payload))
    body = tag.ljust(8, b"\0") + u16(cmd, 0) + payload
    body = body.ljust(size - 4, b"\0")
    return u32(size) + body


def msg_block():
    put("msg_block", "string", record(b"SGameCmd", 20, u32(0) + u32(5) + b"hello"))
    put("msg_block", "minimal", record(b"SConnect", 0, b""))


# ---- packet codec: mode byte (1 checksum, 2 round trip), piece size, data ----
def frame(records, checksum):
    stream = b"".join(u32(len(r)) + r for r in records)
    packed = zlib.compress(stream, 1)
    return u32(0x564F524E, len(packed), len(stream), zlib.crc32(stream) & 0xFFFFFFFF if checksum else 0) + packed


def packet_codec():
    recs = [record(b"SGameCmd", 5, i32(7)), record(b"SConnect", 1, b"abc" * 10)]
    put("packet_codec", "frames", u8(0, 0) + frame(recs, False) + frame(recs[:1], False))
    put("packet_codec", "frames_crc", u8(1, 1) + frame(recs, True))
    put("packet_codec", "garbage_then_frame", u8(0, 0) + b"noise" * 20 + frame(recs, False))
    put("packet_codec", "round_trip", u8(2, 3) + b"".join(u32(len(r)) + r for r in recs))


# ---- commands: channel index, row index, payload ----
CHANNELS = ["SConnect", "SGameCmd", "SGObjCmd", "SIObjCmd", "SScapCmd", "SFrstCmd", "SRegions", "SFOW", "SSeqEd",
            "SUnTT", "SSound", "SAtmo", "LLaunch", "LSetting", "LConnect"]


def commands():
    """One seed per table row: its minimum payload, zeros, with a short text
    where the minimum is a text's length field."""
    import re
    text = read("Src/Shared/src/zemCmdTable.cpp").decode()
    for m in re.finditer(r"CCmdRow kx(\w+)Rows\[\] = \{(.*?)\n\};", text, re.S):
        channel = [c.lower().startswith(m.group(1).lower()) for c in CHANNELS].index(True)
        rows = re.findall(r"\{ki\w+, \"[^\"]*\", (\d+),", m.group(2))
        for index, minimum in enumerate(rows):
            payload = bytes(int(minimum))
            if int(minimum) in (2, 5):
                payload = (u16(3) + b"abc") if int(minimum) == 2 else (u8(1) + u32(3) + b"abc")
            put("commands", "%s_%d" % (m.group(1), index), u8(channel, index) + payload)


# ---- tech trees: mode, archive length (16 bits), archive, filter file ----
def tech_tree():
    text = (b"Root {\n StartTT { U { X = 1 Y = 'a' } N = 3 }\n Filters {\n"
            b"  G { A { priority = 1 Modificators { m { op = add path = U/X value = 2 } } } }\n"
            b"  B { priority = 0 Modificators { m { op = set path = U/Y value = 'b' } n { op = file path = Sub value = ops.txt } } }\n"
            b" }\n}\n")
    put("tech_tree", "file", u8(0) + u16(0) + text)
    put("tech_tree", "folder", u8(1) + u16(0) + text)
    put("tech_tree", "def", u8(0) + u16(12) + i32(1, 0, 0) + text)
    put("tech_tree", "def_filters", u8(2) + u16(12) + i32(1, 1, 0) + text)


# ---- UI bitmaps and font specifications: even byte a file (tga, pcx, jpg
# by byte / 2 % 3), odd byte a font specification ----
def ui_bitmaps():
    put("ui_bitmaps", "tga_small", u8(0) + tga(3, 2, 32, False, False))
    put("ui_bitmaps", "tga_dithered", u8(0) + tga(40, 33, 24, True, True))
    put("ui_bitmaps", "pcx", u8(2) + pcx(4, 2, 3))
    put("ui_bitmaps", "font", u8(1) + b"Georgia,24,bold,italic,fixed")
    put("ui_bitmaps", "font_shadow", u8(1) + b"Arial,0, autoshadow=on 10 1 2 3 4 -5 6 7 8 300,korean,,Underline")


# ---- localisation CSV files: odd byte a translation over a small master
# table, even byte a master file ----
def localizer():
    put("localizer", "master", u8(0) + b"\xef\xbb\xbfWefa Localization Master File;a;b;c\n_A;\"A;\"\"a\"\"\";4;x\n"
        b"_R;Ruler;99999999999;x\n")
    put("localizer", "translation", u8(1) + b"Wefa Localization File;de UTF8\n_A;Ah\n_X;unknown\n\n_B;\"b;b\"\n")


# ---- formatted-text markup: the first byte picks the layout width and
# whether the text is escaped first ----
def markup():
    put("markup", "groups", u8(50) + b"\\{ml10,mr10,ab}Some words \\{fn1}bold\\{fn0} and \\{co red}red\\{cp}"
        b" text.\\{p}\\{ilpic.tga}\\{is2,ns1}\\{iiicon.tga}x \\{tb50}tab\\{br}\\{ta20,hp5}, end.\\{p}")
    put("markup", "styles", u8(20) + b"\\{fn2,dsh1}\\{fn0,dstext}\\{ush1}Title\\{br}\\{ustext}\\{su7}link\\{su0}"
        b" \\{irr.tga}\\{txtwo words}\\{cmnote}\\{ccobj}\\{bo3,ws8,ls2,ps4,in5,if6,io1}w\\{p}")
    put("markup", "escaped", u8(0x81) + b"player \\{co red} text x\\")
    put("markup", "unclosed", u8(3) + b"a \\{fn1,ml5")


# ---- help markup: the first byte picks the input kind (0 a document, 1 a
# tooltip cache, 2 a news message) ----
def veml():
    put("veml", "document", u8(0) + b"\\{document Help}\\{custom warn color red}\\{chapter -name intro Intro}\r\n"
        b"see \\{ref topic}here\\{/ref}. Next\\{list}\r\n- one\r\n- two\r\n\\{/list}\\{section \"Big Title\"}"
        b"\\{helpitem -name tip Tip -nodisplay}\\{tooltipshort}A%/x%B\\{/tooltipshort}\\{warn}w\\{/warn}"
        b"\\{/helpitem}\\{subsubsection S}\\{img pic.tga -ralign}\\{table}\\{tr}\\{td}c\\{/td}\\{/tr}\\{/table}")
    put("veml", "error", u8(0) + b"a\r\n\\{list}text\\{/chapter}")
    put("veml", "unclosed", u8(0) + b"abc\\{br")
    record = b"".join(arc_str(t) for t in ("build_farm", "Build a farm", "A", "AB"))
    put("veml", "cache", u8(1) + u32(3) + struct.pack("<Q", 0x01D0000000000000) + arc_str("de") + u32(1) + record)
    put("veml", "news", u8(2) + b"_Has\t%0 has %1%%\tbuild_farm")


# ---- news ticker records: type, sender, slot type (0 human, 1 AI, 2 free),
# then name, message and user data separated by bytes 1 ----
def news_ticker():
    put("news_ticker", "chat", u8(0) + u8(3) + u8(0) + b"Bob\x01hi \\{img C:\\x.tga}\x01")
    put("news_ticker", "text_id", u8(0) + u8(4) + u8(0) + b"_PN_X\x01end\\\x01")
    put("news_ticker", "ai", u8(0) + u8(5) + u8(1) + b"Hal\x01_Has\tbuild_farm\x01")
    put("news_ticker", "system", u8(6) + u8(0xFF) + u8(2) + b"\x01up \\{color 2}x\\{/color}\x01")
    put("news_ticker", "quest", u8(9) + u8(1) + u8(0) + b"\x01_Q1\x01")
    put("news_ticker", "scene", u8(7) + u8(1) + u8(0) + b"\x01s\x0124, fill x 0 0 9 9")


# ---- controls from resource text: the first byte is the desktop width - 1 ----
def control_attribs():
    put("control_attribs", "labels", u8(199) + b"Root {\n\tL {\n\t\ttype = 'CStaticCtrl'\n\t\ttext = 'ab cd'\n"
        b"\t\ttextcolor = '255,0,0'\n\t\talignment = 'right'\n\t}\n\tX {\n\t\ttype = 'CStaticCtrlEx'\n"
        b"\t\twordwrap = '1'\n\t\ttext = 'one, two.three four'\n\t\ttextcolor = '300,0,0,128'\n\t}\n}\n")
    put("control_attribs", "pane_line", u8(99) + b"Root {\n\tP {\n\t\ttype = 'CPane'\n\t\tcolor = '0,0,255'\n"
        b"\t\tQ {\n\t\t\ttype = 'CLine'\n\t\t\tlength = '50'\n\t\t\tcolor = '1,2,3,4,5'\n\t\t}\n\t}\n}\n")
    put("control_attribs", "buttons", u8(0) + b"Root {\n\tB {\n\t\ttype = 'CButton'\n\t\tcaption = 'Go'\n"
        b"\t\tsound = 'None'\n\t\tbitmap = '..\\\\x.tga'\n\t\tdef_ok = '1'\n\t}\n\tC {\n"
        b"\t\ttype = 'CBasicButton'\n\t}\n}\n")
    put("control_attribs", "track", u8(50) + b"Root {\n\tT {\n\t\ttype = 'CTrackBar'\n\t\tE {\n"
        b"\t\t\ttype = 'CTrackElement'\n\t\t\tdragtype = 'copy'\n\t\t}\n\t}\n}\n")
    put("control_attribs", "frames", u8(120) + b"Root {\n\tF {\n\t\ttype = 'CFrameWindow'\n"
        b"\t\tstyle = 'caption|border|fixedpos'\n\t\theight_max = '99999999999'\n\t\tG {\n"
        b"\t\t\ttype = 'CFrame'\n\t\t\theght_max = '-5'\n\t\t\tsizable = '0'\n\t\t}\n\t}\n}\n")
    put("control_attribs", "state_buttons", u8(90) + b"Root {\n\tC {\n\t\ttype = 'CCheckBox'\n"
        b"\t\ttristate = '1'\n\t\tstate = 'default'\n\t\tcaption = 'Sound'\n\t}\n\tT {\n"
        b"\t\ttype = 'CToggleButton'\n\t\tcaption = 'T'\n\t}\n\tR {\n\t\ttype = 'CRadioButton'\n"
        b"\t\tselected = '7'\n\t\tcaption = 'A'\n\t}\n\tS {\n\t\ttype = 'CRadioButton'\n"
        b"\t\tselected = '1'\n\t}\n\tD {\n\t\ttype = 'CDropButton'\n\t}\n}\n")
    put("control_attribs", "edits", u8(90) + b"Root {\n\tE {\n\t\ttype = 'CEdit'\n\t\ttextlimit = '4'\n"
        b"\t\ttext = 'a:b\\\\c'\n\t\tmultiline = '1'\n\t\tfilesyssafe = '1'\n\t\treadonly = '7'\n\t}\n"
        b"\tF {\n\t\ttype = 'CEdit2'\n\t\ttext = 'one\\\\ntwo, three four'\n\t}\n}\n")
    put("control_attribs", "value_controls", u8(90) + b"Root {\n\tN {\n\t\ttype = 'CSpinCtrlNumber'\n"
        b"\t\tmax = '1e39'\n\t\tmin = '-2.5'\n\t\tdecimals = '1000000'\n\t\tvalue = 'nan'\n\t}\n"
        b"\tT {\n\t\ttype = 'CSpinCtrlText'\n\t}\n\tS {\n\t\ttype = 'CSlider'\n\t\trange = '2147483647'\n"
        b"\t\tvertical = '1'\n\t}\n\tP {\n\t\ttype = 'CProgressBar'\n\t\tvertical = '1'\n\t}\n"
        b"\tB {\n\t\ttype = 'CTabCtrl'\n\t}\n\tC {\n\t\ttype = 'CSpinCtrl'\n\t}\n}\n")
    put("control_attribs", "droplists", u8(150) + b"Root {\n\tD {\n\t\ttype = 'CDropList'\n"
        b"\t\tshowbutton = '0'\n\t\tcaption = 'two'\n\t\tsound = '..\\\\x.wav'\n\t}\n\tE {\n"
        b"\t\ttype = 'CDropDirList'\n\t\tpath = 'C:\\\\x'\n\t\tpath = 'Q:'\n\t\tshowbutton = '7'\n\t}\n}\n")


# ---- the client's map-info cache and user profile list (first byte: form) ----
def client_files():
    put("client_files", "cache_empty", u8(0) + i32(5, 0))
    put("client_files", "cache_one", u8(0) + i32(5, 1, 5) + i32(8) + b"maps.zuz" + i32(0, 0, 0, 0))
    put("client_files", "profiles_empty", u8(1) + i32(0, 0))
    put("client_files", "profiles_one", u8(1) + i32(1) + i32(4) + b"Fuzz" + i32(0, 0, 0))
    # Camera key paths (form 2): version byte, start and end time, then the
    # position, rotation and scalar tracks with one or two keys each.
    for version in (3, 4, 18):
        def key(ticks, kind, value):
            head = struct.pack("<H", ticks)
            if version >= 4:
                head += i32(kind) + struct.pack("<3f", 0.5, 0.5, 0.0)
            if version >= 18:
                head += struct.pack("<3f", 1.0, 1.0, 0.0)
            return head + struct.pack("<%df" % len(value), *value)
        path = struct.pack("<2d", 1.0, 3.0)
        path += i32(2) + key(0, 4, (0, 0, 0)) + key(100, 8, (10, 5, 2))
        path += i32(1) + key(50, 7, (0, 0, 0.6, 0.8))
        path += i32(2) + key(0, 1, (1.0,)) + key(100, 3, (0.5,))
        put("client_files", "camera_path_v%d" % version, u8(2, version) + path)
    # Atmosphere sets (form 3): property text with playlists and event lists.
    put("client_files", "atmo_set", u8(3) + b"Root {\n\tmat0:1:4 {\n\t\twav1 = 'a.wav'\n"
        b"\t\tplaylist = 'W2, P100-200, L3'\n\t\teventplaylist = 'E1-1-2-1-3, E2-1-1-2-2-90-110-50-80'\n"
        b"\t\tvolume = '70'\n\t}\n\tmat1:0:8 {\n\t\tplaylist = 'X1'\n\t}\n}\n")


# ---- macro scripts (first byte: debug level, then four choice bytes) ----
def macro_script():
    head = u8(3) + u32(0x5A5A5A5B)
    put("macro_script", "camera", head + b'cameramove eye "[1 2 3]" lookat 4,5,6 time 3\nwaittime time 0\n'
        b'cameramove lookat "9 9 0" time 0\n')
    put("macro_script", "actions", head + b'bindkey key F10 action a\nstart name a\n# comment\n'
        b'action name a\ngroup name g obj "0123456789ABCDEF0123456789ABCDEF" pos 1,1,0 range 5\n'
        b'camerafollow obj g mode 2\nwaitunits obj g pos 1,1,1 range 3 prc 50\nbreak name all\nend\n')
    put("macro_script", "texts", u8(2) + u32(1) + b'echo text "%FPS% %DATE%" time 2\nlogfile file log.txt\n'
        b'log text hi\nscreenshot file a.tga\nloadlevel file x.zuz\ncommand action Go obj g pos 1,2,3\n')
    put("macro_script", "failing", u8(1) + u32(0) + b'cameramove time 3\nwaittime\n')


# ---- the sequencer's item records (first byte: kind, 0 day time, 1 cut) ----
def seq_items():
    def base(version, start, length):
        head = u32(version) + bytes(range(16)) + struct.pack("<2f", start, length)
        return head + (u32(0x31747645) if version > 0 else b"")
    put("seq_items", "cut", u8(1) + base(1, 2.0, 3.0) + u32(0))
    put("seq_items", "cut_base_v0", u8(1) + base(0, 0.5, 1.0) + u32(0))
    put("seq_items", "daytime_v4", u8(0) + base(1, 1.0, 1.0) + u32(4) + struct.pack("<f", 43200.0) +
        i32(2, 60) + u8(1))
    put("seq_items", "daytime_v1", u8(0) + base(1, 1.0, 1.0) + u32(1) + struct.pack("<f", 3600.0))
    put("seq_items", "daytime_v0", u8(0) + base(1, 1.0, 1.0) + u32(0, 7) + struct.pack("<f", 1800.0) +
        u32(1, 2, 3))
    # Actor items: the choice byte's top bit, then 0 anim, 1 anim action,
    # 2 vis path, 3 rotation action, 4 walk action.
    def text(t):
        return u32(len(t) + 1) + t + b"\0"
    path = u32(1, 0) + struct.pack("<2d", 0.0, 0.8) + u32(2) + u16(0) + struct.pack("<3f", 1, 2, 3) + u16(40) + \
        struct.pack("<3f", 4, 5, 6) + u32(1) + u16(0) + struct.pack("<4f", 0, 0, 0.6, 0.8)
    put("seq_items", "anim", u8(0x80) + base(1, 1.0, 0.8) + u32(0) + text(b"standanim") + i32(3, 0, 19))
    put("seq_items", "anim_act", u8(0x81) + base(1, 0.0, 2.0) + u32(0) + text(b"action") + i32(2) + u32(3))
    put("seq_items", "vis_path_v1", u8(0x82) + base(1, 0.5, 0.8) + u32(1) + path)
    put("seq_items", "rot_act", u8(0x83) + base(1, 2.0, 1.5) + u32(0, 4) + struct.pack("<f", 1.5707964))
    put("seq_items", "walk_act_v3", u8(0x84) + base(1, 0.0, 0.8) + u32(3, 2) + b"def\0" + i32(2) + path)
    put("seq_items", "walk_act_v1", u8(0x84) + base(1, 0.0, 0.8) + u32(1, 3) + path)
    # Global kinds 5 video, 6 sound, 7 text, 8 light, 9 particle.
    put("seq_items", "bink", u8(5) + base(1, 0.0, 4.0) + u32(0) + text(b"Intro.bik"))
    put("seq_items", "sound", u8(6) + base(1, 1.0, 2.5) + u32(0, 1) + struct.pack("<3f", 1, 2, 3) +
        text(b"Voices/a.wav") + i32(120) + u8(1))
    put("seq_items", "text", u8(7) + base(1, 0.0, 5.0) + u32(0, 0) + text(b"Courier New") + i32(24, 5, 1) +
        text(b"two\\nlines") + i32(100, 700, 1))
    put("seq_items", "light", u8(8) + base(1, 0.0, 1.0) + u32(0, 1) + struct.pack("<3f", 4, 5, 6) +
        struct.pack("<4f", 0, 0, 0, 1) + u32(0xffefd026, 0xfff2eed0, 0xff000000) +
        struct.pack("<6f", 30, 0, 0.25, 0, 0.1, 0.3))
    put("seq_items", "particle_v2", u8(9) + base(1, 0.0, 2.0) + u32(2) + text(b"Fire/Big") +
        struct.pack("<3f", 4, 5, 6) + struct.pack("<4f", 0, 0, 0.6, 0.8) + i32(3))
    put("seq_items", "particle_v0", u8(9) + base(1, 0.0, 1.0) + u32(0) + text(b"Fire") +
        struct.pack("<3f", 1, 1, 1))


# ---- actor bodies (first byte even) and actor presets (odd) ----
def seq_actors():
    def text(t):
        return u32(len(t) + 1) + t + b"\0"
    flags_v0 = u32(0, 1, 0, 0) + i32(-1, -1)
    link = u32(1) + bytes(range(16)) + struct.pack("<2f", 0.0, 0.0) + u32(0, 0, 0)
    query = u32(0) + text(b"UniqueWorldRegion") + text(b"Hero") + i32(-2, -1) + text(b"")
    posrot = struct.pack("<7f", 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 1.0)
    entry = u32(1, 1, 0x316B6E4C) + text(b"gfx") + u32(1) + bytes(16) + text(b"Rider") + bytes(17) + u32(0) + \
        u32(3) + text(b"ride")
    placement = u32(1) + posrot + u32(255, 0, 0) + struct.pack("<f", 1.0) + i32(-1) + u32(1) + entry + u32(0)
    flags_item = i32(8) + u32(1) + u32(1) + bytes(16) + struct.pack("<2f", 1.0, 0.0) + u32(0) + u32(1, 0, 1) + \
        u32(0) + text(b"Night") + u32(0x20000, 0x100000, 1) + i32(-1, -1)
    put("seq_actors", "body_v13", u8(0) + u32(13, 1) + flags_item + flags_v0 + link + query + u32(1) + placement)
    put("seq_actors", "body_v9", u8(0) + u32(9, 0) + flags_v0 + link + query + posrot + struct.pack("<f", 2.0) +
        i32(3) + u32(1))
    put("seq_actors", "body_v1", u8(0) + u32(1) + u32(0) * 7 + u32(0))
    put("seq_actors", "preset", u8(1) + u32(0) + text(b"Hero") + u32(5, 0x40) + struct.pack("<f", 1.0) + i32(2) +
        u32(1) + entry)


# ---- sequence files (first byte: 0 plain record, 1 gzipped file with its
# file word, 2 actor preset, 3 lip-sync data with a byte for gzip), old
# versions and the current one ----
def sequence():
    def text(t):
        return u32(len(t) + 1) + t + b"\0"

    def base(start, length):
        return u32(1) + bytes(range(16)) + struct.pack("<2f", start, length) + u32(0)

    def guid(n):
        return u8(0x0B, n) + bytes(14)
    daytime = base(0.0, 1.0) + u32(4) + struct.pack("<f", 43200.0) + i32(1, 25) + u8(1)
    items = i32(2) + base(2.0, 1.0) + u32(0) + i32(8) + base(3.0, 5.0) + u32(0) + struct.pack("<f", 0.5)
    region = u32(0x4B) + guid(9) + text(b"SeqRegion") + u32(0xFFFFFFFF) + u32(1) + u32(0, 0xFFFFFFFF) + \
        struct.pack("<6f", 0.0, 0.0, 0.0, 10.0, 10.0, 10.0) + text(b"")
    body = u32(1) + u32(0) * 7 + u32(0)
    query = u32(0) + text(b"UniqueWorldRegion") + text(b"Hero") + i32(-2, -1) + text(b"")
    header = u32(1) + guid(1) + text(b"first") + text(b"Hero") + u32(0x52544843)
    camera = struct.pack("<13f", 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.785, 1.3, 1, 1000)
    head = text(b"") + struct.pack("<3d", 12.0, 1.0, 11.0)
    current = u32(21) + head + u32(1, 0) + u32(1, 2) + items + daytime + region + i32(0) + \
        struct.pack("<3f", 1.0, 2.0, 3.0) + u32(0x0A) + text(b"") + bytes(16) + \
        struct.pack("<7f", 0, 0, 0, 0, 0, 0, 1) + u32(2) + u32(2) + guid(1) + guid(7) + \
        header + query + u32(len(body)) + body + \
        u32(1) + guid(7) + text(b"new") + text(b"Hero") + u32(0x52544843) + query + u32(len(body)) + body + \
        u32(0) + camera
    put("sequence", "v21", u8(0) + current)
    put("sequence", "v21_file", u8(1) + u32(0) + current)
    put("sequence", "v0", u8(0) + u32(0) + text(b"") + struct.pack("<d", 5.0) + u32(1, 0) + u32(0) + u32(0))
    put("sequence", "v2", u8(0) + u32(2) + head + u32(0xDEADBEEF) + u32(1, 0) + u32(0) + u32(0))
    put("sequence", "v5_actors", u8(0) + u32(5) + head + u32(1, 0) + u32(1, 0) + daytime +
        u32(2) + guid(0x55) + u32(8) + bytes(8) + guid(2) + u32(len(body)) + body + u32(0))
    # Camera records (choices 3 and 4) and a camera text file (choice 5).
    def obj(name, x):
        return u32(0, 0) + u8(0) + struct.pack("<7f", x, 0, 0, 0, 0, 0, 1) + text(name) + bytes(16) + i32(0) + \
            struct.pack("<f", 0.0) + i32(0) + u8(255)

    def cam_key(ticks, kind, value):
        return u16(ticks) + i32(kind) + struct.pack("<6f", 0.5, 0.5, 0, 1, 1, 0) + \
            struct.pack("<%df" % len(value), *value)
    info = i32(1) + u32(0xFFFFFFFF) + text(b"Intro") + u32(1) + guid(3) + obj(b"eye", 1.0) + obj(b"target", 11.0)
    path = struct.pack("<2d", 0.0, 2.0) + i32(2) + cam_key(0, 4, (0, 0, 0)) + cam_key(100, 1, (5, 0, 0)) + \
        i32(1) + cam_key(0, 6, (0, 0, 0, 1)) + i32(1) + cam_key(0, 1, (0.8,))
    put("sequence", "camera_record", u8(3) + info)
    put("sequence", "seq_camera", u8(4) + u32(3) + struct.pack("<8f", 1, 2, 3, 0, 0, 0, 1, 0.8) + path + info +
        u8(1) + u32(0x31306448))
    put("sequence", "camera_text", u8(5) + b"# seed\nFRAME\nCAMERA;1 2 3;1 3 3;0 0 1;0.785\n"
        b"CAMERA;5 0 0;5 1 0;0 0 1;0.5\nACTIVE 0\nFRAME\nFRAME\nACTIVE 1\n")
    put("sequence", "v10_fog", u8(0) + u32(10) + head + u32(1, 0) + u32(1, 0) + daytime + region + u8(1) +
        u32(1) + header + query + u32(len(body)) + body + u32(0))
    put("sequence", "v13", u8(0) + u32(13) + head + u32(1, 0) + u32(1, 0) + daytime + region + u8(0) + u8(0) +
        u32(1) + header + query + u32(len(body)) + body + u32(0) + camera)
    put("sequence", "preset", u8(2) + u32(0) + text(b"Hero") + u32(5, 0x40) + struct.pack("<f", 1.0) + i32(2) +
        u32(0))
    lsd = u32(25, 2) + u32(0, 1) + i32(3) + struct.pack("<f", 0.5) + u32(100, 2) + i32(1) + \
        struct.pack("<f", 1.0) + i32(39) + struct.pack("<f", 0.25)
    put("sequence", "lsd_plain", u8(6, 0) + lsd)
    put("sequence", "lsd_gzip", u8(6, 1) + lsd)


# ---- sound event definition files ----
def sound_events():
    put("sound_events", "events", b"Root {\n\tSoundPath = 'units/'\n\tHit {\n\t\tglobal = '0'\n"
        b"\t\tsound {\n\t\t\twav = 'a.wav'\n\t\t\tpitch = '1.5'\n\t\t}\n"
        b"\t\tsound2 = 'sound' {\n\t\t\tvolume = '50'\n\t\t}\n\t}\n"
        b"\tWeighted {\n\t\tsequential = '1'\n\t\tsound1 {\n\t\t\twav = '1.wav'\n\t\t\trandomweight = '2'\n\t\t}\n"
        b"\t\tsound2 {\n\t\t\twav = '../2.wav'\n\t\t}\n\t}\n}\n")


# ---- texture detail tables and atlas descriptions: the text, read by both ----
def texture_data():
    put("texture_data", "detail", b"wall dxt1 64 128 256 512\nstone_wall dxt1 128 256 512 -atlas:walls # c\n"
        b"glow\tDXT5 -additive -premultiply -nomipmap -dontchange -other 16\n")
    put("texture_data", "atlas", b"Sub\\One.tga page.tga x x 0.5 0.25 x 0.5 0.5\n"
        b"three.tga PAGES/BIG.tga,x,x,0,0.5,x,0.5,0.5\nwall page.tga x x 0 0 x 1 1\n")


# ---- texture files as the device checks them: name choice byte (0 .dds,
# 1 .tga, 2 .bmp, 3 .jpg, 4 .png), u32 bytes beyond those given, the file's
# start ----
def dds(width, height, depth, levels, fourcc, faces, data_len):
    flags = 0x1007 | (0x20000 if levels > 1 else 0) | (0x800000 if depth else 0)
    pixel = u32(32, 4) + fourcc + bytes(20) if fourcc else u32(32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    caps2 = (0x200000 if depth else 0) | ((0x200 | sum(0x400 << i for i in range(faces))) if faces else 0)
    head = b"DDS " + u32(124, flags, height, width, 0, depth, levels) + bytes(44) + pixel
    return head + u32(0x1000, caps2, 0, 0, 0) + bytes(data_len)


def texture_files():
    put("texture_files", "dds_rgba", u8(0) + u32(0) + dds(4, 4, 0, 1, None, 0, 64))
    put("texture_files", "dds_dxt5_mips", u8(0) + u32(0) + dds(16, 16, 0, 5, b"DXT5", 0, 16 * (16 + 4 + 1 + 1 + 1)))
    put("texture_files", "dds_cube", u8(0) + u32(0) + dds(8, 8, 0, 1, b"DXT1", 6, 6 * 32))
    put("texture_files", "dds_volume", u8(0) + u32(0) + dds(4, 4, 4, 1, None, 0, 256))
    put("texture_files", "dds_65536", u8(0) + u32(0) + dds(65536, 65536, 0, 1, b"DXT1", 0, 64))
    put("texture_files", "dds_2p31", u8(0) + u32(0) + dds(1 << 31, 1 << 31, 0, 1, b"DXT1", 0, 64))
    put("texture_files", "dds_mips_beyond", u8(0) + u32(0) + dds(64, 64, 0, 12, b"DXT1", 0, 4096))
    put("texture_files", "dds_deep", u8(0) + u32(0) + dds(64, 64, 64, 1, None, 0, 64 * 64 * 4))
    put("texture_files", "tga24", u8(1) + u32(0) + tga(3, 2, 24, False, False))
    put("texture_files", "tga32_rle", u8(1) + u32(0) + tga(4, 2, 32, True, True))
    bmp = b"BM" + u32(54 + 24, 0, 54, 40, 3, 2) + u16(1, 24) + u32(0, 24, 0, 0, 0, 0) + bytes(24)
    put("texture_files", "bmp24", u8(2) + u32(0) + bmp)
    jpeg = bytes([0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 4, 0, 4, 1, 1, 0x11, 0,
                  0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x55, 0xFF, 0xD9])
    put("texture_files", "jpeg", u8(3) + u32(0) + jpeg)
    png = b"\x89PNG\r\n\x1a\n" + bytes([0, 0, 0, 13]) + b"IHDR" + bytes([0, 0, 1, 0, 0, 0, 0, 128, 8, 6, 0, 0, 0])
    put("texture_files", "png", u8(4) + u32(0) + png + bytes(4))


# ---- the landscape: 0 terrain stream (two choice bytes: a query point),
# 1 "TRRctLCh" payload, 2 texture table, 3 shore wave cache file (three
# choice bytes: the terrain's size, slope and crossing), 4 template stream,
# 5 brush text (a choice byte: odd the height form); streams and tables
# from the tests' generated fixtures ----
def shore_record(sea_x, land_x, u, kind):
    return struct.pack("<8fi", sea_x, 10.0, 16.1, land_x, 0.0, 16.1, u, min(u, 1.0), kind)


def shore_cache():
    """Two blocks: a strip of a start, a land step and a step of both sides,
    then an empty block."""
    strip = shore_record(0, 0, 0, 0) + shore_record(0, 1, 0.2, 1) + shore_record(2, 3, 0.6, 3)
    return i32(6, 4, 3) + strip + i32(0, 0, 0)
def terrain():
    folder = "Vesk0900/tests/veskGfx/data/terrain"
    for name in ("good.ter", "good_v7.ter", "width0.ter", "cut_samples.ter", "samples_disagree.ter"):
        put("terrain", "stream_" + name, u8(0, 40, 9) + read(os.path.join(folder, name)))
    put("terrain", "rects_two", u8(1) + i32(2, 0, 0, 8, 8, 8, 0, 16, 8, 1))
    put("terrain", "rects_none", u8(1) + i32(0, 1))
    put("terrain", "rects_short", u8(1) + i32(3, 0, 0, 8, 8, 1))
    for name in ("ScapeTexture0.dat", "bad_entry.dat"):
        data = read(os.path.join(folder, name))
        # The fixtures are gz files; the target reads the plain bytes.
        put("terrain", "table_" + name, u8(2) + (gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data))
    put("terrain", "shore_two_blocks", u8(3, 1, 32, 40) + shore_cache())
    put("terrain", "shore_empty", u8(3, 0, 32, 10) + i32(0, 0, 0))
    put("terrain", "shore_cut", u8(3, 1, 32, 40) + shore_cache()[:50])
    block = i32(256) + u16(*range(256)) + i32(64) + u8(*range(64)) + i32(64) + u16(*range(64))
    put("terrain", "template_one_block", u8(4) + i32(1, 1, 1) + block + i32(1) + u8(1))
    put("terrain", "template_v0", u8(4) + i32(0, 1, 1) + block)
    put("terrain", "template_wide", u8(4) + i32(1, 129, 1) + i32(256 * 129))
    put("terrain", "template_cut", u8(4) + i32(1, 1, 1) + block[:300])
    put("terrain", "brush_height", u8(5, 1) + b"SHB;2;1;0.500000;\n1;0;0;0.000000;\n 1.50; 2.25;\n")
    put("terrain", "brush_material", u8(5, 0) + b"SMB;2;2;0.500000;\n1;2;\n3;4;\n")
    put("terrain", "brush_short", u8(5, 1) + b"SHB;2;2;0.5;1;0;0;0;1;")


# ---- add-on info files ----
# ---- level templates: a choice byte (bit 0 turn, bit 1 mirror, bit 2 its
# direction, bit 3 save and load), then the file's plain bytes: version,
# the terrain part, the object count and the objects ----
def template_obj(name, x, y, owner):
    return i32(0) + arc_str(name) + struct.pack("<7f", x, y, 2.5, 0.0, 0.0, 0.6, 0.8) + i32(owner)


def level_template():
    block = i32(256) + u16(*range(256)) + i32(64) + u8(*range(64)) + i32(64) + u16(*range(64))
    terrain = i32(1, 1, 1) + block + i32(1) + u8(1)
    pair = template_obj("Hut", 8.0, 18.0, 3) + template_obj("Rock", 1.0, 31.0, 7)
    put("level_template", "pair", u8(0) + i32(1) + terrain + i32(2) + pair)
    put("level_template", "pair_turned_saved", u8(15) + i32(1) + terrain + i32(2) + pair)
    put("level_template", "version_0", u8(1) + i32(0) + i32(0, 1, 1) + block)
    put("level_template", "empty", u8(8) + i32(1) + i32(0, 0, 0) + i32(0, 0, 0) + i32(0))
    put("level_template", "count_beyond", u8(0) + i32(1) + terrain + i32(0x7FFFFFFF) + pair)
    put("level_template", "name_beyond", u8(0) + i32(1) + terrain + i32(1) + i32(0, 1000) + b"Hut\0" + bytes(40))


def addon_info():
    put("addon_info", "full", b"# comment\n\n  id   Mod  \nversion 1.2\ninfo   Some free  text \ntype locale\n"
        b"requires A B\nexcludes C\nreplaces D\npriority 7\n"
        b"tryfilereplace data/base/* /base/ /mod/[lang]/\njoindirscan a b\nreplacedirscan x y\n")


# ---- connect files and command lines: 0 file, 1 command line ----
def connect():
    put("connect", "file", u8(0) + b"Connect {\r\n\tFileType = 'TLConnect'\r\n\tDescription = 'Test Realm'\r\n"
        b"\tAddress = 'realm.example:5000'\r\n\tLauncher = 'Tessaland.exe'\r\n"
        b"\tParams = '-fast \"two words\"'\r\n}\r\n")
    put("connect", "command_line", u8(1) + b"TLConnect.exe \"C:\\a b\\x.tlconnect\" 'q r' -autoconnect")


# ---- scripts: sources and compiled archives, the verifier's refusals ----
def scripts():
    folder = os.path.join(ROOT, "zsl", "tests", "data", "verifier")
    for name in sorted(os.listdir(folder)):
        put("script_archive", "refused_" + name, read(os.path.join("zsl/tests/data/verifier", name)))
    subprocess.run([SEEDS, OUT, os.path.join(ROOT, "zsl", "tests", "e2e")], check=True)
    # The shared batch's index- and size-taking methods, inside and outside.
    put("script_compiler", "shared_indices", u8(1) + SHARED_INDEX_SCRIPT)
    put("script_compiler", "shared_records", u8(1) + SHARED_RECORD_SCRIPT)
    put("script_compiler", "shared_brushes", u8(1) + SHARED_BRUSH_SCRIPT)


SHARED_INDEX_SCRIPT = (
    b"class CMain\n    export static proc void Main()\n"
    b"        var CHndlList xL; var CGuidList xG; var CGuid xX; var CHndl xH; var int iV; var string sV;\n"
    b"        var CPointBuyResult xR; var CSimpleAttribs xA; var CChangeTrackerList xT;\n"
    b"        iV = (xL = 3); xL.DeleteEntry(1); xL[1] = 7; xG.AddEntry(xX); xG.Sort();\n"
    b"        xR.AddChar(\"A\", 2); xR.GetChar(0, sV, iV, iV); xR.ChangeResource(0, 1);\n"
    b"        xA.SetValue(\"k\", 1); sV = xA.GetNameByIndex(0); xT[5].Set(1); xT.Set(\"k\", 2);\n"
    b"        iV = (xG = 1073741824); xL.DeleteEntry(-1);\n"
    b"    endproc\nendclass\n")

# The second half's script-made classes: walls, records, folder handles and
# class-node arrays, at their edges.
SHARED_RECORD_SCRIPT = (
    b"class CMain\n    export static proc void Main()\n"
    b"        var CWallMap.CWall xW; var CNewsTickerData xN; var CNewsTickerData xM; var CSequenceInfo xS;\n"
    b"        var CEffectInfo xE; var TStatisticData xD; var CTriggerDescMgr.CNode xH; var CNodeArray xA;\n"
    b"        var int iV; var string sV;\n"
    b"        xW.ClearLast(5); xW.ClearLast(-1); iV = xW.NumTiles(); sV = xW.GetClassName();\n"
    b"        xN.m_sUserData = \"u\"; xM = xN; xS.m_fFOWRadius = 2.0; xE.m_xAttribs.SetValue(\"k\", 1);\n"
    b"        iV = xH.NumChildren(); xH.SetActive(true, true); sV = xH.GetFullPath(); xH = xH.GetChild(-1);\n"
    b"        var ^CClassNode pxC; iV = xA.NumEntries(); pxC = xA[5];\n"
    b"    endproc\nendclass\n")

# Terrain brushes and script-made chunk nodes: refused sizes, clipped
# rectangles, text forms, turns and indices past the grid.
SHARED_BRUSH_SCRIPT = (
    b"class CMain\n    export static proc void Main()\n"
    b"        var ^CScapeHeightBrush pxH = new CScapeHeightBrush(4, 3); var CScapeHeightBrush xB;\n"
    b"        var ^CScapeHeightBrush pxE = new CScapeHeightBrush(-1, 65536);\n"
    b"        var ^CScapeMaterialBrush pxM = new CScapeMaterialBrush(7, 2, 2);\n"
    b"        var CUOFWriterNode xW; var CUOFReaderNode xR; var string sV; var real fV; var int iV; var bool bV;\n"
    b"        pxH^.FillRect(-5, -5, 99, 99, 1.0); pxH^.SetFalloffWidth(2); pxH^.SetBrushType(01b);\n"
    b"        pxH^.Rotate90DegreesCW(3); pxH^.Mirror(true); sV = pxH^.ToString(); bV = xB.FromString(sV);\n"
    b"        pxH^.ScaleData(2.0, 1.0); fV = pxH^.GetMaximum(); iV = pxE^.GetWidth();\n"
    b"        pxM^.SetValue(3, 300); sV = pxM^.ToString(); bV = pxM^.FromString(sV); pxM^.Rotate90DegreesCW(-1);\n"
    b"        var ^CUOFWriterNode pxW; pxW = xW.AddSubChunk(); iV = xR.GetCntSubChunks(); iV = xR.GetVersion();\n"
    b"        delete pxH; delete pxE; delete pxM; fV = xB.GetValue(12);\n"
    b"    endproc\nendclass\n")


# ---- card bitmaps: mode byte (0 definitions, 1 cache, 2 specification) ----
def card_hash(key, value):
    h = 0
    for c in key.encode("latin-1"):
        h = (c + 9 * h) & 0xFFFFFFFF
    out = b""
    for bucket in range(256):
        if bucket == h & 0xFF:
            out += i32(1) + arc_str(key) + i32(value)
        else:
            out += i32(0)
    return out


def card_bitmaps():
    put("card_bitmaps", "definitions", u8(0) + b"# two pictures\nfile a.tga\nsource s 0 0 0 8 8 1 2\n"
        b"source s -1 4 4 16 16 0 0\nfile b.jpg\nsource p 3 0 0 16 8 0 0\n")
    put("card_bitmaps", "definitions_error", u8(0) + b"source x 0 0 0 1 1 0 0\n")
    cache = (i32(6) + arc_str("ui/All_def.txt") + u32(0x89ABCDEF, 0x01234567) + card_hash("p.tga,0,0,1,1,2,3", 0)
             + i32(1) + i32(1, 1, 1, 4, 4, 0xFF0000, 0xFF00, 0xFF) + u32(0xFF000000, 0x80112233)
             + card_hash("s", 0) + i32(1) + arc_str("s") + i32(0, 1, 0, 1, 2, 3)
             + i32(1, 1) + i32(0) * 68)
    put("card_bitmaps", "cache", u8(1) + cache)
    for i, spec in enumerate([b"0, layer a, blend b 50, hslicehp a 60",
                              b"-1, layer a, blur 50, sharpen 20, saturate 30",
                              b"0, copyrct a 0 0 16 12 32 24, multiply 1 0.5 2 1, add 5 -5 0 0, gamma 1.5",
                              b"1; fill b 3 3 40 20; hslicebar b 70 255 0 0 200; vslice b 50; hslice b 30"]):
        put("card_bitmaps", "spec%d" % i, u8(2) + spec)


# ---- game skin definitions: write-back bit, then the definition text ----
def game_skin():
    put("game_skin", "empty_saveback", u8(1))
    put("game_skin", "colours_pictures", u8(0) + b"Root {\n\tColors {\n\t\tText = '255,0,0'\n\t\tLine = '1;2;3;4'\n"
        b"\t\tWindow = '10 20'\n\t}\n\tFrames {\n\t\tWindow {\n\t\t\tTopLeft = 'sysui/button_left.tga'\n\t\t}\n"
        b"\t}\n\tMetrics {\n\t\tCursor {\n\t\t\tWidth = '3'\n\t\t}\n\t}\n}\n")
    put("game_skin", "hostile_saveback", u8(1) + b"Root {\n\tFonts {\n\t\tNormal = 'Georgia,99999999999'\n\t}\n"
        b"\tButtonImages {\n\t\tClose = '../../x.tga'\n\t}\n}\n")


# ---- lip sync: even byte a timing archive (read, written, read again),
# odd byte a "LipSyncSetup" property-database text ----
def lip_sync():
    put("lipsync", "timing", u8(0) + i32(100, 2, 50, 2, 1) + struct.pack("<f", 0.8) + i32(20) +
        struct.pack("<f", 1.0) + i32(75, 0))
    put("lipsync", "timing_empty", u8(0) + i32(25, 0))
    put("lipsync", "setup", u8(1) + b"Phonems {\n 12 = 'IY,IH'\n 5 = 'SH, m'\n}\nExpressions {\n Happy = '7,0.5'\n"
        b" Sad = 3\n Timing {\n  BlendRangeMin = 0.25\n  Step = 0.25\n }\n}\nRandoms {\n Blink {\n  Frame = 20\n"
        b"  BlendStr = 0.8\n  BlendIn = 0.1\n  BlendOut = 0.2\n  DistMin = 0.4\n  DistMax = 0.9\n"
        b"  AllowedExpr = 'Norm,Happy'\n }\n}\nTiming {\n Step = 1\n}\n")


# ---- "SUnTT" to the command sender: a choice byte per step (top bit: a
# mouse message offset from 0x1FE and a 4-byte position; else command 8 + the
# low 2 bits, or 12 with bit 2, then a length byte and that many payload
# bytes) ----
def ut_cmd():
    def cmd(choice, payload):
        return u8(choice, len(payload)) + payload

    def name(text):
        return u8(len(text)) + text + b"\0"

    def mouse(offset, x, y):
        return u8(0x80, offset) + u16(x, y)

    put("ut_cmd", "register_click", cmd(0, name(b"A")) + cmd(2, i32(2) + b"A\0" + i32(2)) + mouse(3, 5, 5) +
        mouse(3, 100, 5) + cmd(1, name(b"A")) + mouse(3, 100, 5))
    put("ut_cmd", "frames", cmd(0, name(b"C")) + cmd(0, name(b"B")) + cmd(0, name(b"C")) + cmd(0, name(b"D")) +
        cmd(2, i32(2) + b"B\0" + i32(1)) + mouse(2, 25, 10) + cmd(3, i32(2) + b"B\0" + i32(1)) +
        cmd(1, name(b"C")) + cmd(4, name(b"A")))


def main():
    if not os.access(SEEDS, os.X_OK):
        sys.exit("make_corpus.py: no %s; build it first: cmake --build build/native --target tl_fuzz_seeds" % SEEDS)
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    for fill in (packed_block, chunk_container, arc_forms, propdb, images, msg_block, packet_codec, commands,
                 tech_tree, texture_data, texture_files, terrain, ui_bitmaps, localizer, markup, veml, news_ticker,
                 control_attribs, client_files, macro_script, seq_items, seq_actors, sequence, sound_events,
                 addon_info, connect, card_bitmaps, game_skin, lip_sync, ut_cmd, level_template, scripts):
        fill()


if __name__ == "__main__":
    main()
