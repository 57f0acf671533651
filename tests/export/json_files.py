"""Reads a file list's JSON with Python's json module, strictly, checks it against the list's
schema and prints, as JSON, the folder and each file's name, size, type and modification time
(seconds since 1970, or null). Any departure from the schema fails with its reason."""

import json
import sys
from datetime import datetime


def fail(reason):
    sys.exit(f"schema: {reason}")


def constant(name):
    fail(f"not JSON: {name}")  # NaN and Infinity are no JSON


with open(sys.argv[1], "rb") as data:
    raw = data.read()
if raw.startswith(b"\xef\xbb\xbf"):
    fail("a byte-order mark")  # RFC 8259 forbids it
document = json.loads(raw.decode("utf-8"), parse_constant=constant)
if not isinstance(document, dict) or set(document) != {"dossier", "fichiers"}:
    fail("the object holds exactly dossier and fichiers")
if not isinstance(document["dossier"], str) or not isinstance(document["fichiers"], list):
    fail("dossier is a string, fichiers an array")
files = []
for entry in document["fichiers"]:
    if not isinstance(entry, dict) or set(entry) != {"nom", "taille", "type", "modification"}:
        fail(f"a file holds exactly nom, taille, type and modification: {entry!r}")
    if not isinstance(entry["nom"], str) or not isinstance(entry["type"], str):
        fail(f"nom and type are strings: {entry!r}")
    size = entry["taille"]
    if isinstance(size, bool) or not isinstance(size, int) or size < 0:
        fail(f"taille is a whole number of bytes: {entry!r}")
    moment = entry["modification"]
    if moment is not None:
        if not isinstance(moment, str):
            fail(f"modification is a string or null: {entry!r}")
        parsed = datetime.fromisoformat(moment)
        if parsed.tzinfo is None:
            fail(f"modification has the zone's offset: {moment}")
        moment = round(parsed.timestamp())
    files.append([entry["nom"], size, entry["type"], moment])
json.dump({"dossier": document["dossier"], "fichiers": files}, sys.stdout, ensure_ascii=False)
