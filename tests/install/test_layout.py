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
        # %f: a file manager's "Open with" passes the one folder chosen, as a path.
        self.assertEqual(entry["Exec"], "listorama %f")
        self.assertEqual(entry["MimeType"], "inode/directory;")
        self.assertTrue(os.path.islink(self.path("bin/" + entry["Exec"].split()[0])))
        self.assertTrue(os.path.isfile(
            self.path(f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))
        self.assertIn("FileTools", entry["Categories"].split(";"))

    def desktop_environment(self, scratch, data_dirs):
        """An environment whose XDG folders are the scratch folder's and data_dirs only, so
        that the user's and the system's own associations take no part."""
        for folder in ("home", "config", "config-system"):
            os.makedirs(os.path.join(scratch, folder), exist_ok=True)
        # The installed command on the PATH: GIO offers no entry whose command it cannot find.
        return {"PATH": self.path("bin") + ":" + os.environ["PATH"], "HOME": os.path.join(scratch, "home"),
                "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
                "XDG_CONFIG_DIRS": os.path.join(scratch, "config-system"),
                "XDG_DATA_HOME": os.path.join(scratch, "home", "data"),
                "XDG_DATA_DIRS": ":".join(data_dirs)}

    def file_manager(self, scratch):
        """A file manager's entry for folders, and the desktop's list that makes it the default,
        as desktops ship them. Its command must exist: xdg-mime passes over an entry whose
        command it cannot find."""
        applications = os.path.join(scratch, "system", "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "org.example.Files.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Fichiers\nExec=true %U\n"
                        "MimeType=inode/directory;\n")
        with open(os.path.join(scratch, "config-system", "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\ninode/directory=org.example.Files.desktop\n")
        self.run_tool("update-desktop-database", applications)
        return os.path.join(scratch, "system")

    def test_open_with_offers_it_for_folders_without_becoming_the_default(self):
        installed = self.path("share")
        # The package's trigger makes the cache that file managers and xdg-mime read.
        self.run_tool("update-desktop-database", os.path.join(installed, "applications"))
        with tempfile.TemporaryDirectory(prefix="listorama-mime-") as scratch:
            environment = self.desktop_environment(scratch, [])
            system = self.file_manager(scratch)

            def query(data_dirs):
                environment["XDG_DATA_DIRS"] = ":".join(data_dirs)
                done = subprocess.run(["xdg-mime", "query", "default", "inode/directory"],
                                      capture_output=True, text=True, env=environment)
                return done.stdout.strip()

            before = query([system])
            self.assertEqual(before, "org.example.Files.desktop")
            self.assertEqual(query([installed, system]), before)
            self.assertEqual(query([system, installed]), before)
            listed = subprocess.run(["gio", "mime", "inode/directory"], capture_output=True,
                                    text=True, env=environment).stdout
            registered = listed.split("Registered applications:")[-1].split("Recommended")[0]
            self.assertIn("listorama.desktop", registered.split(), listed)

    def test_gio_launch_of_the_entry_lists_the_folder(self):
        from harness import MAIN_CAPTION, Desktop, wait_for
        program = self.path("bin/listorama")
        with Desktop(program) as desktop:
            folder = os.path.join(desktop.home, "à lister")
            os.makedirs(folder)
            for name in ("un.txt", "deux.pdf"):
                with open(os.path.join(folder, name), "w") as out:
                    out.write(name)
            environment = dict(desktop.env(), PATH=self.path("bin") + ":" + os.environ["PATH"],
                               XDG_DATA_DIRS=self.path("share") + ":/usr/share")
            # Not through pipes: the program started inherits gio's output and outlives it.
            launched = subprocess.run(
                ["gio", "launch", self.path("share/applications/listorama.desktop"), folder],
                env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                timeout=60)
            self.assertEqual(launched.returncode, 0)
            desktop.main = desktop.wait_window(MAIN_CAPTION)
            wait_for(lambda: desktop.darkest(230, 90, 150, 60) < 0.5, what="the listed rows")
            expected = subprocess.run([program, "--text", folder], capture_output=True,
                                      check=True, timeout=60).stdout
            # Copied off the interface thread: asked again until the clipboard holds it.
            wait_for(lambda: desktop.copied_list() == expected, what="the folder's list")
            desktop.click_toolbar("Quitter")
            desktop.wait_window("^Confirmation$")
            desktop.key("Return")
            desktop.wait_no_window(MAIN_CAPTION)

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
