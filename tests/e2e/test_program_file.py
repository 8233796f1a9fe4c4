"""The program file itself: one .exe needing no DLL beside it, with its
resources readable by a PE resource reader (wrestool). Checks the build's
program, or another file (a release) named by ORVANE_PROGRAM with the
version it must carry in ORVANE_VERSION_CODE and ORVANE_VERSION_NAME."""
import os
import re
import shutil
import struct
import subprocess
import unittest

from orvane_e2e import BUILD_DIR, PROGRAM

# The build's processor as its manifest names it (x86 for the product), and
# the build's own PE reader.
PROGRAM_ARCH = os.environ.get("ORVANE_PROGRAM_ARCH", "x86")
OBJDUMP = os.environ.get("ORVANE_OBJDUMP") or shutil.which("i686-w64-mingw32-objdump")


def build_setting(name):
    """A setting of the build folder's CMake cache, unless the environment names one."""
    if os.environ.get(name):
        return os.environ[name]
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    raise AssertionError("%s is not set in %s" % (name, BUILD_DIR))


VERSION_CODE = int(build_setting("ORVANE_VERSION_CODE"))
VERSION_NAME = build_setting("ORVANE_VERSION_NAME")
# File and product version: the name's first number, 0, the code, 0.
FILE_VERSION = (int(VERSION_NAME.split(".")[0]), 0, VERSION_CODE, 0)
# The Windows versions the program declares it was made for: 7, 8, 8.1, and 10 and 11.
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}

# What every Windows installation has; anything else would have to ship
# beside the program.
# dbghelp.dll writes the fault report's minidump; every Windows since XP
# has it in System32.
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "crypt32.dll", "dbghelp.dll", "gdi32.dll", "gdiplus.dll", "imm32.dll",
    "iphlpapi.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll",
    "user32.dll", "version.dll", "ws2_32.dll", "shlwapi.dll", "uuid.dll",
}


def wrestool(*args):
    return subprocess.run(["wrestool"] + list(args) + [PROGRAM], capture_output=True, check=True,
                          timeout=60).stdout


class ProgramFileTest(unittest.TestCase):
    def test_one_exe_needing_only_system_dlls(self):
        folder = os.path.dirname(PROGRAM)
        self.assertEqual([f for f in os.listdir(folder) if f.lower().endswith((".exe", ".dll"))],
                         [os.path.basename(PROGRAM)])
        dump = subprocess.run([OBJDUMP, "-p", PROGRAM], capture_output=True, check=True, timeout=60).stdout
        imported = {name.decode().lower() for name in re.findall(rb"DLL Name: (\S+)", dump)}
        self.assertTrue(imported)
        self.assertEqual(imported - SYSTEM_DLLS, set())

    def test_resource_table(self):
        listing = wrestool("-l").decode()
        entries = re.findall(r"--type=(\S+) --name=(\S+) --language=(\d+)", listing)
        table = {}
        for kind, name, language in entries:
            table.setdefault(kind.strip("'"), []).append((name.strip("'"), int(language)))
        self.assertEqual(table["ZIPRES"], [("101", 2052)])
        self.assertEqual(table["14"], [("103", 2052)])
        self.assertEqual(len(table["3"]), 13)
        self.assertTrue(all(language == 2052 for _, language in table["3"]))
        self.assertEqual(table["16"], [("1", 2052)])
        self.assertEqual(table["24"], [("1", 0)])

    def test_skin_archive_is_the_packed_skin(self):
        with open(os.path.join(BUILD_DIR, "skin.zip"), "rb") as packed:
            self.assertEqual(wrestool("-x", "--type=ZIPRES", "--name=101", "--raw"), packed.read())

    def test_icon_group_has_thirteen_images(self):
        group = wrestool("-x", "--type=14", "--name=103", "--raw")
        reserved, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual((reserved, kind, count), (0, 1, 13))

    def test_version_block(self):
        block = wrestool("-x", "--type=16", "--name=1", "--raw")
        fixed = block.index(struct.pack("<I", 0xFEEF04BD))
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", block, fixed + 8)
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF), FILE_VERSION)
        self.assertEqual((product_ms, product_ls), (file_ms, file_ls))
        text = block.decode("utf-16-le", errors="replace")
        file_version = ", ".join(str(n) for n in FILE_VERSION)
        for key, value in (("FileDescription", "Orvane汉化盒子"), ("FileVersion", file_version),
                           ("ProductVersion", VERSION_NAME), ("InternalName", "lumtrove"),
                           ("OriginalFilename", "lumtrove"), ("ProductName", "lumtrove")):
            self.assertRegex(text, re.escape(key) + "\0+" + re.escape(value) + "\0")
        self.assertIn("080404b0", text)

    def test_manifest_asks_for_elevation_and_common_controls_6(self):
        manifest = wrestool("-x", "--type=24", "--name=1", "--raw").decode()
        self.assertRegex(manifest, r'requestedExecutionLevel level="requireAdministrator" uiAccess="false"')
        self.assertRegex(manifest, r'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"\s+'
                                   r'processorArchitecture="' + PROGRAM_ARCH + '"')

    def test_manifest_names_the_version_and_the_supported_windows(self):
        manifest = wrestool("-x", "--type=24", "--name=1", "--raw").decode()
        self.assertRegex(manifest, r'<assemblyIdentity type="win32" name="lumtrove" version="%s"\s+'
                                   r'processorArchitecture="%s"/>' % (".".join(map(str, FILE_VERSION)), PROGRAM_ARCH))
        compatibility = re.search(r'<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">\s*'
                                  r'<application>(.*?)</application>', manifest, re.S)
        self.assertIsNotNone(compatibility)
        declared = re.findall(r'<supportedOS Id="([^"]+)"/>', compatibility.group(1))
        self.assertEqual(sorted(declared), sorted(SUPPORTED_OS))


if __name__ == "__main__":
    unittest.main()
