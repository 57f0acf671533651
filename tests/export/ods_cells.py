"""Reads the first sheet of an OpenDocument spreadsheet and prints, as JSON, its rows: each cell
as its value type, its value (a number, or the date's ISO text), its formula if it has one, and
its text, with the spaces, tabs and line breaks the document marks."""

import json
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"


def name(namespace, local):
    return f"{{{namespace}}}{local}"


def text_of(element):
    parts = [element.text or ""]
    for child in element:
        if child.tag == name(TEXT, "s"):
            parts.append(" " * int(child.get(name(TEXT, "c"), "1")))
        elif child.tag == name(TEXT, "tab"):
            parts.append("\t")
        elif child.tag == name(TEXT, "line-break"):
            parts.append("\n")
        else:
            parts.append(text_of(child))
        parts.append(child.tail or "")
    return "".join(parts)


def cell_of(element):
    kind = element.get(name(OFFICE, "value-type"))
    value = element.get(name(OFFICE, "value"))
    if kind == "date":
        value = element.get(name(OFFICE, "date-value"))
    elif value is not None:
        value = float(value)
    paragraphs = [text_of(p) for p in element.findall(name(TEXT, "p"))]
    return {"type": kind, "value": value, "formula": element.get(name(TABLE, "formula")),
            "text": "\n".join(paragraphs)}


with zipfile.ZipFile(sys.argv[1]) as document:
    content = ElementTree.fromstring(document.read("content.xml"))
sheet = next(content.iter(name(TABLE, "table")))
rows = []
for row in sheet.iter(name(TABLE, "table-row")):
    cells = []
    for element in row:
        if element.tag not in (name(TABLE, "table-cell"), name(TABLE, "covered-table-cell")):
            continue
        repeated = int(element.get(name(TABLE, "number-columns-repeated"), "1"))
        cells.extend([cell_of(element)] * min(repeated, 16))
    rows.append(cells)
json.dump(rows, sys.stdout, ensure_ascii=False)
