#!/usr/bin/env python3
"""Writes the application's bundle resources: named images, sounds and new-file templates.

Standard library only. The generated files are committed, so the build never runs this script;
run it again after changing it:  scripts/make-resources.py
"""

import hashlib
import math
import os
import struct
import sys
import zipfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Clickora")
IMAGES = os.path.join(ROOT, "Images")
SOUNDS = os.path.join(ROOT, "Sounds")
TEMPLATES = os.path.join(ROOT, "Templates")
# Resource bundles of the library's components, staged with their folder.
PERMISSION_BUNDLE = os.path.join(ROOT, "QZPermissionManager.bundle")
# A fixed time stamp keeps the zip packages byte-identical from run to run.
ZIP_TIME = (2025, 1, 1, 0, 0, 0)


# --- images -------------------------------------------------------------------------------------------

def png(width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return int(r * 255), int(g * 255), int(b * 255)


def artwork(name, size):
    """A rounded tile in a colour of the name with a simple white mark: a ring, a bar, a dot or a chevron."""
    digest = hashlib.sha256(name.encode()).digest()
    colour = hsv(digest[0] / 255, 0.55 + digest[1] / 255 * 0.3, 0.75 + digest[2] / 255 * 0.2)
    mark = digest[3] % 4
    radius = size * 0.22
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            # Rounded-rectangle coverage, one pixel of inset.
            dx = max(radius + 1 - cx, cx - (size - 1 - radius), 0)
            dy = max(radius + 1 - cy, cy - (size - 1 - radius), 0)
            inside = math.hypot(dx, dy) <= radius
            if not inside:
                row.append((0, 0, 0, 0))
                continue
            u, v = cx / size - 0.5, cy / size - 0.5
            d = math.hypot(u, v)
            if mark == 0:
                white = 0.18 < d < 0.28
            elif mark == 1:
                white = abs(v) < 0.08 and abs(u) < 0.3
            elif mark == 2:
                white = d < 0.18
            else:
                white = abs(abs(u) - (v + 0.1)) < 0.07 and -0.25 < v < 0.2
            row.append((255, 255, 255, 255) if white else colour + (255,))
        rows.append(row)
    return png(size, size, rows)


MENU_IMAGES = [
    # Sections of the context menu and the toolbox merge items.
    "createNewFile_icon", "moveFilesTo", "copyFilesTo", "commonFolder_icon", "fileIcon_icon",
    "file_folder_operate", "open_in", "lock",
    # Toolbox tools.
    "File Information", "Send Shortcut to Desktop", "AirDrop", "Copy File Name", "Create Folder by File Name",
    "Cut", "Dissolve Folder", "Set as Wallpaper", "Copy Path", "Add to common path", "Delete directly",
    "Grant write permission to selected files", "unhide file", "hide file", "hide_file_ext", "fix_filename",
    "Convert image format", "Packwell_logo", "Packwell_Pro_logo", "Snapbay_logo", "Snapbay_Pro_logo",
    "Translate by Baidu", "Translate by Google", "Change to QR Code",
    # New-file templates.
    "txt", "rtf", "xml", "docx", "xlsx", "pptx", "wps", "et", "dps", "pages", "numbers", "key", "ai", "psd", "md",
]
OPEN_IN_APPS = [
    "Terminal", "iTerm2", "VSCode", "Sublime Text", "Sublime Merge", "Warp", "MarkText", "Obsidian", "Tabby",
    "Visual Studio", "Hyper", "Emacs", "CLion", "CotEditor", "HBuilderX", "PhpStorm", "PyCharm", "Typora",
    "WebStorm", "IDEA", "Android Studio", "AppCode", "DataGrip", "GoLand", "Rider", "RubyMine",
]
CUSTOM_ICONS = [
    "App", "Apple", "Book", "Calendar", "Cloud", "Excel", "File", "Google", "Mac_OS1", "Mac_OS2", "Mac", "Mail",
    "Music", "Pages", "Picture", "PPT", "QQ", "Video", "WeChat", "Word",
]


def write_images():
    os.makedirs(IMAGES, exist_ok=True)
    for name in MENU_IMAGES + ["Open in " + app for app in OPEN_IN_APPS]:
        write(os.path.join(IMAGES, name + ".png"), artwork(name, 32))
    for name in CUSTOM_ICONS:
        write(os.path.join(IMAGES, name + ".png"), artwork("icon " + name, 128))


PERMISSION_IMAGES = ["Accessbility@2x.png", "Folder@2x.png", "ScreenRecording@2x.png", "search_finder@2x.png"]


def write_permission_images():
    os.makedirs(PERMISSION_BUNDLE, exist_ok=True)
    for name in PERMISSION_IMAGES:
        write(os.path.join(PERMISSION_BUNDLE, name), artwork(name, 40))  # 20 points at two pixels a point


# --- sounds -------------------------------------------------------------------------------------------

def extended80(value):
    """IEEE 754 80-bit extended precision, as AIFF stores its sample rate."""
    exponent = int(math.floor(math.log2(value)))
    mantissa = int(value / (2 ** exponent) * (1 << 63))
    return struct.pack(">HQ", exponent + 16383, mantissa)


def aiff(frequencies, seconds=0.25, rate=22050):
    frames = int(seconds * rate)
    samples = bytearray()
    for i in range(frames):
        t = i / rate
        f = frequencies[min(int(t / seconds * len(frequencies)), len(frequencies) - 1)]
        envelope = min(1.0, i / 200, (frames - i) / 800)
        samples += struct.pack(">h", int(12000 * envelope * math.sin(2 * math.pi * f * t)))
    comm = struct.pack(">hIh", 1, frames, 16) + extended80(rate)
    ssnd = struct.pack(">II", 0, 0) + bytes(samples)
    body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    return b"FORM" + struct.pack(">I", len(body)) + body


def write_sounds():
    os.makedirs(SOUNDS, exist_ok=True)
    write(os.path.join(SOUNDS, "Volume Mount.aiff"), aiff([660, 880]))
    write(os.path.join(SOUNDS, "Funk.aiff"), aiff([220, 165]))
    write(os.path.join(SOUNDS, "empty trash.aiff"), aiff([500, 400, 300], seconds=0.35))


# --- templates ----------------------------------------------------------------------------------------

XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
OFFICE_DOC = REL + "/officeDocument"
DRAWINGML = "http://schemas.openxmlformats.org/drawingml/2006/main"
PRESENTATIONML = "http://schemas.openxmlformats.org/presentationml/2006/main"


def zip_package(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in entries:
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, text if isinstance(text, bytes) else text.encode())


def content_types(defaults, overrides):
    parts = [f'<Default Extension="{e}" ContentType="{t}"/>' for e, t in defaults]
    parts += [f'<Override PartName="{p}" ContentType="{t}"/>' for p, t in overrides]
    return XML_HEAD + f'<Types xmlns="{CT}">' + "".join(parts) + "</Types>"


def relationships(rels):
    parts = [f'<Relationship Id="{i}" Type="{t}" Target="{target}"/>' for i, t, target in rels]
    return XML_HEAD + f'<Relationships xmlns="{PKG_REL}">' + "".join(parts) + "</Relationships>"


BASE_DEFAULTS = [
    ("rels", "application/vnd.openxmlformats-package.relationships+xml"),
    ("xml", "application/xml"),
]


def docx(path):
    main = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    zip_package(path, [
        ("[Content_Types].xml", content_types(BASE_DEFAULTS, [("/word/document.xml", main)])),
        ("_rels/.rels", relationships([("rId1", OFFICE_DOC, "word/document.xml")])),
        ("word/document.xml", XML_HEAD + f'<w:document xmlns:w="{w}"><w:body><w:p/>'
         '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>'),
    ])


def xlsx(path):
    s = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    zip_package(path, [
        ("[Content_Types].xml", content_types(BASE_DEFAULTS, [
            ("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"),
            ("/xl/worksheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"),
        ])),
        ("_rels/.rels", relationships([("rId1", OFFICE_DOC, "xl/workbook.xml")])),
        ("xl/workbook.xml", XML_HEAD + f'<workbook xmlns="{s}" xmlns:r="{REL}"><sheets>'
         '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", relationships([("rId1", REL + "/worksheet", "worksheets/sheet1.xml")])),
        ("xl/worksheets/sheet1.xml", XML_HEAD + f'<worksheet xmlns="{s}"><sheetData/></worksheet>'),
    ])


THEME = (
    XML_HEAD + f'<a:theme xmlns:a="{DRAWINGML}" name="Office Theme"><a:themeElements>'
    '<a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>'
    '<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="44546A"/></a:dk2>'
    '<a:lt2><a:srgbClr val="E7E6E6"/></a:lt2><a:accent1><a:srgbClr val="4472C4"/></a:accent1>'
    '<a:accent2><a:srgbClr val="ED7D31"/></a:accent2><a:accent3><a:srgbClr val="A5A5A5"/></a:accent3>'
    '<a:accent4><a:srgbClr val="FFC000"/></a:accent4><a:accent5><a:srgbClr val="5B9BD5"/></a:accent5>'
    '<a:accent6><a:srgbClr val="70AD47"/></a:accent6><a:hlink><a:srgbClr val="0563C1"/></a:hlink>'
    '<a:folHlink><a:srgbClr val="954F72"/></a:folHlink></a:clrScheme>'
    '<a:fontScheme name="Office"><a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/>'
    '<a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/>'
    '<a:cs typeface=""/></a:minorFont></a:fontScheme>'
    '<a:fmtScheme name="Office"><a:fillStyleLst>' + '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>' * 3
    + '</a:fillStyleLst><a:lnStyleLst>' + '<a:ln w="6350"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>' * 3
    + '</a:lnStyleLst><a:effectStyleLst>' + '<a:effectStyle><a:effectLst/></a:effectStyle>' * 3
    + '</a:effectStyleLst><a:bgFillStyleLst>' + '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>' * 3
    + '</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>'
)
EMPTY_TREE = ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
              '<p:grpSpPr/></p:spTree></p:cSld>')
CLR_MAP = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
           'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
           'folHlink="folHlink"/>')


def pptx(path):
    pml = "application/vnd.openxmlformats-officedocument.presentationml"
    ns = f'xmlns:a="{DRAWINGML}" xmlns:r="{REL}" xmlns:p="{PRESENTATIONML}"'
    zip_package(path, [
        ("[Content_Types].xml", content_types(BASE_DEFAULTS, [
            ("/ppt/presentation.xml", pml + ".presentation.main+xml"),
            ("/ppt/slideMasters/slideMaster1.xml", pml + ".slideMaster+xml"),
            ("/ppt/slideLayouts/slideLayout1.xml", pml + ".slideLayout+xml"),
            ("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"),
        ])),
        ("_rels/.rels", relationships([("rId1", OFFICE_DOC, "ppt/presentation.xml")])),
        ("ppt/presentation.xml", XML_HEAD + f'<p:presentation {ns}>'
         '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
         '<p:sldSz cx="12192000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/></p:presentation>'),
        ("ppt/_rels/presentation.xml.rels", relationships([
            ("rId1", REL + "/slideMaster", "slideMasters/slideMaster1.xml"),
            ("rId2", REL + "/theme", "theme/theme1.xml"),
        ])),
        ("ppt/slideMasters/slideMaster1.xml", XML_HEAD + f'<p:sldMaster {ns}>' + EMPTY_TREE + CLR_MAP
         + '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>'),
        ("ppt/slideMasters/_rels/slideMaster1.xml.rels", relationships([
            ("rId1", REL + "/slideLayout", "../slideLayouts/slideLayout1.xml"),
            ("rId2", REL + "/theme", "../theme/theme1.xml"),
        ])),
        ("ppt/slideLayouts/slideLayout1.xml", XML_HEAD + f'<p:sldLayout {ns} type="blank">' + EMPTY_TREE
         + '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>'),
        ("ppt/slideLayouts/_rels/slideLayout1.xml.rels", relationships([
            ("rId1", REL + "/slideMaster", "../slideMasters/slideMaster1.xml"),
        ])),
        ("ppt/theme/theme1.xml", THEME),
    ])


def iwork(path, application):
    """The single-file package layout of the iWork applications. Their document archives (Index/*.iwa) are
    an undocumented format; the package carries its metadata and an empty document stream."""
    properties = (
        '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0"><dict>'
        '<key>isMultiPage</key><false/><key>revision</key><string>0</string>'
        f'<key>documentUUID</key><string>{hashlib.md5(application.encode()).hexdigest().upper()}</string>'
        '</dict></plist>\n')
    history = (
        '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0"><array>'
        f'<string>{application}</string></array></plist>\n')
    zip_package(path, [
        ("Index/Document.iwa", b""),
        ("Metadata/Properties.plist", properties),
        ("Metadata/BuildVersionHistory.plist", history),
        ("Metadata/DocumentIdentifier", hashlib.md5(application.encode()).hexdigest().upper()),
    ])


def pdf():
    """A one-page blank PDF with a correct cross-reference table; Illustrator opens PDF documents."""
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> >>",
    ]
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n{body}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += b"".join(f"{offset:010d} 00000 n \n".encode() for offset in offsets)
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return out


def psd(width=1, height=1):
    """A Photoshop document of one white RGB pixel: header, empty mode, resource and layer sections, raw data."""
    header = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, height, width, 8, 3)
    sections = struct.pack(">I", 0) * 3
    image = struct.pack(">H", 0) + b"\xff" * (width * height * 3)
    return header + sections + image


def write_templates():
    os.makedirs(TEMPLATES, exist_ok=True)
    t = lambda name: os.path.join(TEMPLATES, name)
    write(t("TXT.txt"), b"")
    write(t("Markdown.md"), b"")
    write(t("RTF.rtf"), b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24\\par}\n")
    write(t("XML.xml"), b'<?xml version="1.0" encoding="UTF-8"?>\n<root/>\n')
    docx(t("Word.docx"))
    xlsx(t("Excel.xlsx"))
    pptx(t("PPT.pptx"))
    # WPS Office reads Office Open XML whatever the extension; its own names carry those packages.
    docx(t("WPS_wps.wps"))
    xlsx(t("WPS_et.et"))
    pptx(t("WPS_dps.dps"))
    iwork(t("Pages.pages"), "Pages")
    iwork(t("Numbers.numbers"), "Numbers")
    iwork(t("Keynote.key"), "Keynote")
    write(t("Ai.ai"), pdf())
    write(t("PSD.psd"), psd())


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        # Takes no arguments: --help prints the description above, anything else is refused.
        print(__doc__.strip(), file=sys.stdout if sys.argv[1:] == ["--help"] else sys.stderr)
        sys.exit(0 if sys.argv[1:] == ["--help"] else 64)
    write_images()
    write_permission_images()
    write_sounds()
    write_templates()
