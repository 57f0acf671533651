"""Reads an HTML page with Python's own parser and prints, as JSON, its declared character
set, its title and the text of every cell of every table (header cells too), row by row."""

import json
import sys
from html.parser import HTMLParser


class Tables(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.page = {"charset": None, "title": None, "tables": []}
        self.cell = None
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        if tag == "meta":
            self.page["charset"] = dict(attrs).get("charset")
        elif tag == "title":
            self.in_title = True
            self.page["title"] = ""
        elif tag == "table":
            self.page["tables"].append([])
        elif tag == "tr":
            self.page["tables"][-1].append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        elif tag in ("td", "th"):
            self.page["tables"][-1][-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.in_title:
            self.page["title"] += data


with open(sys.argv[1], "rb") as page:
    text = page.read().decode("utf-8")  # strictly: a byte that is not UTF-8 fails
parser = Tables()
parser.feed(text)
parser.close()
json.dump(parser.page, sys.stdout, ensure_ascii=False)
