"""The installed tree: every file where a Debian desktop expects it, and nothing else.

Runs the real `cmake --install` of the build into a temporary prefix, then checks the menu
entry with desktop-file-validate and the tree's metainfo with appstreamcli, as a distribution
does.
"""

import configparser
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

BUILD = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
METAINFO = "share/metainfo/org.example.listorama.metainfo.xml"


def expected_files():
    files = {
        "bin/listorama",
        "lib/listorama/listorama",
        "lib/listorama/Listorama.chm",
        "share/applications/listorama.desktop",
        METAINFO,
        "share/icons/hicolor/scalable/apps/listorama.svg",
        "share/man/man1/listorama.1.gz",
        "share/doc/listorama/copyright",
        "share/doc/listorama/changelog.gz",
    }
    files |= {f"share/icons/hicolor/{n}x{n}/apps/listorama.png" for n in ICON_SIZES}
    return files


def png_size_and_samples(path):
    """Answers (width, height) of an 8-bit RGBA PNG and its filtered samples, without the
    filter byte that starts each row: they are all zero exactly when the picture is."""
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if (depth, colour) != (8, 6):
        raise AssertionError(f"{path}: not 8-bit RGBA")
    chunks, offset = b"", 8
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        if kind == b"IDAT":
            chunks += data[offset + 8:offset + 8 + length]
        offset += 12 + length
    rows = zlib.decompress(chunks)
    stride = 1 + 4 * width
    samples = b"".join(rows[r * stride + 1:(r + 1) * stride] for r in range(height))
    return (width, height), samples


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="listorama-install-")
        cls.prefix = os.path.join(cls.scratch.name, "usr")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def run_tool(self, *command):
        done = subprocess.run(list(command), capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, f"{command[0]}:\n{done.stdout}{done.stderr}")
        return done.stdout

    def desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.path("share/applications/listorama.desktop"), encoding="utf-8")
        return entry["Desktop Entry"]

    def test_every_file_in_its_place_and_nothing_else(self):
        installed = set()
        for folder, _, names in os.walk(self.prefix):
            installed |= {os.path.relpath(os.path.join(folder, n), self.prefix) for n in names}
        self.assertEqual(installed, expected_files())

    def test_command_on_the_path_is_a_relative_link_to_the_program(self):
        launcher = self.path("bin/listorama")
        self.assertTrue(os.path.islink(launcher))
        # Relative, so the same link works in a package and under any prefix.
        self.assertFalse(os.path.isabs(os.readlink(launcher)))
        self.assertEqual(os.path.realpath(launcher), self.path("lib/listorama/listorama"))
        program = self.path("lib/listorama/listorama")
        self.assertTrue(os.access(program, os.X_OK))
        with open(program, "rb") as elf:
            self.assertEqual(elf.read(4), b"\x7fELF")

    def test_help_file_beside_the_program(self):
        with open(self.path("lib/listorama/Listorama.chm"), "rb") as installed, \
                open(os.path.join(BUILD, "bin", "Listorama.chm"), "rb") as built:
            self.assertEqual(installed.read(), built.read())

    def test_menu_entry_is_valid_and_starts_the_installed_command(self):
        self.run_tool("desktop-file-validate", self.path("share/applications/listorama.desktop"))
        entry = self.desktop_entry()
        self.assertEqual(entry["Exec"], "listorama")
        self.assertTrue(os.path.islink(self.path("bin/" + entry["Exec"])))
        self.assertTrue(os.path.isfile(
            self.path(f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))
        self.assertIn("FileTools", entry["Categories"].split(";"))

    def test_metainfo_is_valid_and_names_the_installed_files(self):
        # The whole tree, as a distribution checks it: the metainfo with its menu entry.
        self.run_tool("appstreamcli", "validate-tree", "--no-net", "--pedantic",
                      self.scratch.name)
        component = ElementTree.parse(self.path(METAINFO)).getroot()
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"),
                         "listorama.desktop")
        binary = component.findtext("provides/binary")
        self.assertTrue(os.path.exists(self.path("bin/" + binary)))
        self.assertTrue(component.findtext("screenshots/screenshot/image"))

    def test_icons_are_the_window_icon_at_each_size(self):
        with open(os.path.join(SOURCE, "art", "listorama.svg"), "rb") as art, \
                open(self.path("share/icons/hicolor/scalable/apps/listorama.svg"), "rb") as svg:
            self.assertEqual(svg.read(), art.read())
        for size in ICON_SIZES:
            with self.subTest(size=size):
                dimensions, samples = png_size_and_samples(
                    self.path(f"share/icons/hicolor/{size}x{size}/apps/listorama.png"))
                self.assertEqual(dimensions, (size, size))
                # A picture that failed to draw comes out fully transparent: all zeros.
                self.assertTrue(any(samples), "the icon is empty")


if __name__ == "__main__":
    unittest.main()
