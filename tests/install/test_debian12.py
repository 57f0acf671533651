"""The .deb on a clean, minimal Debian 12: apt installs it with the packages it declares, and
the menu entry's command shows the main window on a real X server, help file included.

The Debian tree is made by debootstrap and entered with chroot, which need root. Every mount
made for it lives in a private mount namespace, so none outlives the commands that use it.
"""

import configparser
import ctypes
import glob
import os
import re
import shlex
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

from debpackage import built_package
from harness import Desktop

BUILD = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build")
PACKAGES = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/package")
SUITE = "bookworm"
MIRROR = "http://deb.debian.org/debian"
PROGRAM_DIR = "usr/lib/listorama"


# The Exec key's codes for the files a launcher passes, which it drops when it passes none.
FIELD_CODES = {"%f", "%F", "%u", "%U"}


def private_mounts(command):
    """The command, run in a mount namespace of its own: its mounts vanish with it."""
    return ["unshare", "--mount", "--propagation", "private", "--"] + command


def in_tree(root, command, environment, passed=()):
    """The command, run inside the tree root from /root, with /proc and terminals, the given
    environment and the named variables of the caller's."""
    settings = [shlex.quote(f"{k}={v}") for k, v in environment.items()]
    settings += [f'"{name}=${name}"' for name in passed]
    script = (f"mount -t proc proc {shlex.quote(root + '/proc')} && "
              f"mount -t devpts -o newinstance devpts {shlex.quote(root + '/dev/pts')} && "
              f"exec chroot {shlex.quote(root)} env -i -C /root {' '.join(settings)} \"$@\"")
    return private_mounts(["sh", "-c", script, "sh"] + command)


def base_tarball():
    """The packages of a minimal Debian 12, downloaded once and kept in the build tree."""
    folder = os.path.join(BUILD, "debootstrap")
    tarball = os.path.join(folder, f"{SUITE}-minbase.tgz")
    if not os.path.isfile(tarball):
        os.makedirs(folder, exist_ok=True)
        partial = tarball + ".part"
        with tempfile.TemporaryDirectory(dir=folder) as work:
            subprocess.run(["debootstrap", "--variant=minbase", f"--make-tarball={partial}",
                            SUITE, os.path.join(work, "root"), MIRROR],
                           check=True, stdout=subprocess.DEVNULL)
        os.replace(partial, tarball)
    return tarball


def remove_tree(folder):
    """Removes the Debian tree, refusing if anything is still mounted inside it."""
    with open("/proc/self/mountinfo") as mounts:
        inside = [line.split()[4] for line in mounts
                  if line.split()[4].startswith(folder.rstrip("/") + "/")]
    if inside:
        raise RuntimeError(f"still mounted in {folder}: {inside}")
    shutil.rmtree(folder)


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return entry["Desktop Entry"]


class ChmFile(ctypes.Structure):
    pass


ChmFile._fields_ = [("next", ctypes.POINTER(ChmFile)), ("section", ctypes.c_void_p),
                    ("offset", ctypes.c_int64), ("length", ctypes.c_int64),
                    ("filename", ctypes.c_char_p)]


class ChmHeader(ctypes.Structure):
    # The leading fields of libmspack's mschmd_header, up to the file list.
    _fields_ = [("version", ctypes.c_uint), ("timestamp", ctypes.c_uint),
                ("language", ctypes.c_uint), ("filename", ctypes.c_char_p),
                ("length", ctypes.c_int64), ("files", ctypes.POINTER(ChmFile))]


class ChmDecompressor(ctypes.Structure):
    _fields_ = [("open", ctypes.CFUNCTYPE(ctypes.POINTER(ChmHeader), ctypes.c_void_p,
                                          ctypes.c_char_p)),
                ("close", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(ChmHeader))),
                ("extract", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p,
                                             ctypes.POINTER(ChmFile), ctypes.c_char_p))]


def help_object(path, name):
    """An object of a compiled help file, read with libmspack as the program reads it."""
    mspack = ctypes.CDLL("libmspack.so.0")
    mspack.mspack_create_chm_decompressor.restype = ctypes.POINTER(ChmDecompressor)
    mspack.mspack_create_chm_decompressor.argtypes = [ctypes.c_void_p]
    mspack.mspack_destroy_chm_decompressor.argtypes = [ctypes.POINTER(ChmDecompressor)]
    with tempfile.TemporaryDirectory() as folder:
        # chmcmd repeats the header's first GUID where the second belongs ({7C01FD11-...}),
        # which libmspack refuses: the program mends it as it reads, so does this copy.
        standard = os.path.join(folder, "standard.chm")
        with open(path, "rb") as original:
            header = bytearray(original.read())
        header[0x28] = 0x11
        with open(standard, "wb") as out:
            out.write(header)
        decompressor = mspack.mspack_create_chm_decompressor(None)
        methods = decompressor.contents
        opened_name = os.fsencode(standard)  # libmspack keeps it until the file is closed
        chm = methods.open(decompressor, opened_name)
        if not chm:
            raise AssertionError(f"libmspack cannot open {path}")
        try:
            entry = chm.contents.files
            while entry and entry.contents.filename != name:
                entry = entry.contents.next
            if not entry:
                raise AssertionError(f"{path} has no {name.decode()} object")
            extracted = os.path.join(folder, "object")
            if methods.extract(decompressor, entry, os.fsencode(extracted)) != 0:
                raise AssertionError(f"libmspack cannot read {name.decode()} from {path}")
            with open(extracted, "rb") as data:
                return data.read()
        finally:
            methods.close(decompressor, chm)
            mspack.mspack_destroy_chm_decompressor(decompressor)


def help_title(path):
    """The title that a compiled help file records in its #SYSTEM object."""
    system = help_object(path, b"/#SYSTEM")
    offset = 4  # a version number, then (code, length, bytes) records
    while offset + 4 <= len(system):
        code, length = struct.unpack_from("<HH", system, offset)
        if code == 3:
            title = system[offset + 4:offset + 4 + length].split(b"\0")[0]
            try:
                return title.decode("utf-8")
            except UnicodeDecodeError:
                return title.decode("cp1252")
        offset += 4 + length
    raise AssertionError(f"{path} records no title")


class Debian12(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("debootstrap and chroot need root")
        package = built_package(PACKAGES)
        for stale in glob.glob(os.path.join(BUILD, "debian12-*")):
            remove_tree(stale)  # left by a run that was killed
        cls.scratch = tempfile.mkdtemp(prefix="debian12-", dir=BUILD)
        cls.addClassCleanup(remove_tree, cls.scratch)
        cls.root = os.path.join(cls.scratch, "root")
        subprocess.run(private_mounts(
            ["debootstrap", "--variant=minbase", f"--unpack-tarball={base_tarball()}", SUITE,
             cls.root, MIRROR]), check=True, stdout=subprocess.DEVNULL)
        shutil.copy(package, os.path.join(cls.root, "tmp"))
        # Recommends left out: what the package declares must be enough on its own.
        cls.run_in_tree(["apt-get", "update", "-q"])
        cls.run_in_tree(["apt-get", "install", "-y", "-q", "--no-install-recommends",
                         "/tmp/" + os.path.basename(package)])

    @classmethod
    def run_in_tree(cls, command):
        environment = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root",
                       "DEBIAN_FRONTEND": "noninteractive"}
        subprocess.run(in_tree(cls.root, command, environment), check=True,
                       stdout=subprocess.DEVNULL)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def launcher(self, folder, command):
        """A script that runs command in the tree, on the X server that runs the script."""
        os.makedirs(self.path("tmp/runtime-listorama"), mode=0o700, exist_ok=True)
        environment = {"HOME": "/root", "PATH": "/usr/bin:/bin",
                       "XDG_RUNTIME_DIR": "/tmp/runtime-listorama"}
        words = in_tree(self.root, command, environment, passed=("DISPLAY",))
        script = os.path.join(folder, "listorama-in-debian12")
        with open(script, "w") as out:
            out.write("#!/bin/sh\nexec " + shlex.join(words) + "\n")
        os.chmod(script, stat.S_IRWXU)
        return script

    def test_command_links_to_the_program_folder(self):
        self.assertEqual(os.path.realpath(self.path("usr/bin/listorama")),
                         self.path(PROGRAM_DIR + "/listorama"))

    def test_menu_entry_shows_the_main_window_and_the_help(self):
        entry = desktop_entry(self.path("usr/share/applications/listorama.desktop"))
        # Started from the menu, with no folder: a launcher drops the entry's field codes.
        command = [word for word in shlex.split(entry["Exec"]) if word not in FIELD_CODES]
        with tempfile.TemporaryDirectory() as folder, \
                Desktop(self.launcher(folder, command)) as desktop:
            desktop.start()
            # Started through /usr/bin from /root: the help is found beside the program, and
            # the window shows the title that the installed file records.
            title = help_title(self.path(PROGRAM_DIR + "/Listorama.chm"))
            desktop.click_toolbar("Aide")
            # xdotool's pattern may count an accented letter as one byte or two.
            help_window = desktop.wait_window("^" + re.sub(r"[^A-Za-z0-9 ]+", ".*", title) + "$")
            # No window manager stacks the windows: move the help off the toolbar.
            desktop.run("xdotool", "windowmove", "--sync", str(help_window), "0", "600")
            desktop.click_toolbar("Quitter")
            desktop.wait_window("^Confirmation$")
            desktop.key("Return")
            self.assertEqual(desktop.wait_exit(), 0, desktop.program_output())


if __name__ == "__main__":
    unittest.main()
