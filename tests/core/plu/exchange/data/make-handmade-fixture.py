#!/usr/bin/env python3
"""Writes plu-named-handmade.xlsx: a workbook laid out unlike libxlsxwriter's output, to
check that the reader follows the package rather than one program's habits. It has a
workbook part under another name reached through the package relationships, absolute
relationship targets, a chart sheet before the first worksheet, prefixed element names,
inline strings, rich-text runs with a phonetic run, _xHHHH_ escapes, a cached formula
string, rows and cells without references, and both
stored and deflated entries."""
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

content_types = f"""<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/book.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/data.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/strings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>"""

root_rels = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="{PKG}">
<Relationship Id="rId1" Type="{REL}/officeDocument" Target="/xl/book.xml"/>
</Relationships>"""

workbook = f"""<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="{MAIN}" xmlns:rel="{REL}">
<x:sheets>
<x:sheet name="Chart" sheetId="2" rel:id="rIdChart"/>
<x:sheet name="PLU" sheetId="1" rel:id="rIdData"/>
</x:sheets>
</x:workbook>"""

workbook_rels = f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="{PKG}">
<Relationship Id="rIdStrings" Type="{REL}/sharedStrings" Target="/xl/strings.xml"/>
<Relationship Id="rIdData" Type="{REL}/worksheet" Target="/xl/worksheets/data.xml"/>
<Relationship Id="rIdChart" Type="{REL}/chartsheet" Target="chartsheets/sheet1.xml"/>
<Relationship Id="rIdLink" Type="{REL}/hyperlink" Target="http://example.invalid/" TargetMode="External"/>
</Relationships>"""

shared_strings = f"""<?xml version="1.0" encoding="UTF-8"?>
<x:sst xmlns:x="{MAIN}" count="4" uniqueCount="4">
<x:si><x:t>NAME</x:t></x:si>
<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>Green</x:t></x:r><x:r><x:t xml:space="preserve"> Tea</x:t></x:r><x:rPh sb="0" eb="5"><x:t>ryokucha</x:t></x:rPh><x:phoneticPr fontId="1"/></x:si>
<x:si><x:t>X1</x:t></x:si>
<x:si><x:t>Tea_x0020_Cup</x:t></x:si>
</x:sst>"""


def inline(ref, text):
    attr = f' r="{ref}"' if ref else ""
    return f'<x:c{attr} t="inlineStr"><x:is><x:t>{text}</x:t></x:is></x:c>'


header = ["NAME", "BARCODE", "UNITPRICE", "PSTOCK", "ExtraCode", "ExtraNumber", "DISCOUNTTYPE", "DECIMAL",
          "FLAGS"]
header_cells = '<x:c r="A1" t="s"><x:v>0</x:v></x:c>' + "".join(
    inline(f"{chr(ord('A') + i)}1", name) for i, name in enumerate(header) if i > 0)

sheet = f"""<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="{MAIN}">
<x:dimension ref="A1:I3"/>
<x:sheetData>
<x:row r="1">{header_cells}</x:row>
<x:row r="2"><x:c r="A2" t="s" s="3"><x:v>1</x:v></x:c>{inline("B2", "000123")}<x:c r="C2"><x:v>3.5</x:v></x:c>{inline("D2", "10.25")}<x:c r="E2" t="s"><x:v>2</x:v></x:c><x:c r="F2" t="n"><x:v>7</x:v></x:c><x:c r="G2"><x:v>1</x:v></x:c><x:c r="H2"><x:v>2</x:v></x:c><x:c r="I2"><x:v>15</x:v></x:c></x:row>
<x:row><x:c t="s"><x:v>3</x:v></x:c><x:c t="str"><x:f>"0"&amp;"456"</x:f><x:v>0456</x:v></x:c><x:c><x:v>1.2E+1</x:v></x:c><x:c s="2"/><x:c/><x:c><x:v>65534</x:v></x:c></x:row>
</x:sheetData>
</x:worksheet>"""

chart_sheet = f"""<?xml version="1.0" encoding="UTF-8"?>
<x:chartsheet xmlns:x="{MAIN}"><x:sheetViews><x:sheetView workbookViewId="0"/></x:sheetViews></x:chartsheet>"""

with zipfile.ZipFile("plu-named-handmade.xlsx", "w") as archive:
    archive.writestr("[Content_Types].xml", content_types, zipfile.ZIP_DEFLATED)
    archive.writestr("_rels/.rels", root_rels, zipfile.ZIP_STORED)
    archive.writestr("xl/book.xml", workbook, zipfile.ZIP_DEFLATED)
    archive.writestr("xl/_rels/book.xml.rels", workbook_rels, zipfile.ZIP_DEFLATED)
    archive.writestr("xl/strings.xml", shared_strings, zipfile.ZIP_STORED)
    archive.writestr("xl/worksheets/data.xml", sheet, zipfile.ZIP_DEFLATED)
    archive.writestr("xl/chartsheets/sheet1.xml", chart_sheet, zipfile.ZIP_DEFLATED)
