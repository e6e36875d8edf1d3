#!/usr/bin/python3
"""Builds the Debian packages with CPack, checks their dependencies and contents, and runs the
programs extracted from them.

usage: test_packages.py CPACK BUILD-DIR  (run inside tests/desktop, so the probe sees a display)"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CPACK, BUILD = sys.argv[1], sys.argv[2]


def deb_field(deb, field):
    return subprocess.run(["dpkg-deb", "-f", deb, field], check=True, capture_output=True,
                          text=True).stdout.strip()


def depends(deb):
    return [alternative.strip().split(" ")[0] for alternative in deb_field(deb, "Depends").split(",")]


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="zandrel-packages-")
        out = os.path.join(cls.temp.name, "out")
        subprocess.run([CPACK, "-G", "DEB", "-B", out, "--config", os.path.join(BUILD, "CPackConfig.cmake")],
                       check=True, cwd=BUILD, stdout=subprocess.DEVNULL)
        cls.debs = {deb_field(os.path.join(out, name), "Package"): os.path.join(out, name)
                    for name in os.listdir(out) if name.endswith(".deb")}
        cls.root = os.path.join(cls.temp.name, "root")
        for deb in cls.debs.values():
            subprocess.run(["dpkg-deb", "-x", deb, cls.root], check=True)
            print(f"{os.path.basename(deb)}: {os.path.getsize(deb)} bytes", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_one_package_per_program_with_its_runtime_packages(self):
        self.assertEqual(sorted(self.debs), ["zandrel-desk", "zandrel-speech"])
        cases = {
            # computed from the linked libraries, and named for what is loaded or used at run time
            "zandrel-desk": ["libxcb1", "libatspi2.0-0", "libtesseract5", "tesseract-ocr-eng", "at-spi2-core",
                             "libglib2.0-0", "libdbus-1-3",
                             "libturbojpeg0", "libisal2", "zlib1g", "libuuid1", "libyuv0", "libxcb-randr0",
                             "libxcb-xtest0", "libxcb-shm0", "libxcb-composite0", "libxcb-damage0", "libxcb-res0"],
            "zandrel-speech": ["libpulse0", "libpocketsphinx3", "pocketsphinx-en-us"],
        }
        for package, needed in cases.items():
            have = depends(self.debs[package])
            for name in needed:
                self.assertIn(name, have, f"{package} Depends: {have}")
            self.assertNotIn("libgtest", " ".join(have))

    def test_desk_depends_on_what_its_tools_load_on_first_use(self):
        # dpkg-shlibdeps sees only the linked libraries. For each library loaded by the tool that first
        # needs it: a request that loads it, and the basename prefixes of its files; the packages that
        # own the files it maps must be in Depends.
        loaded_on_first_use = {
            "ICU": ({"op": "list_apps", "args": {"installed": True}}, ("libicuuc", "libicudata")),
            # (libjpeg comes with libyuv's package.)
            "image libraries": ({"op": "screenshot", "args": {}}, ("libturbojpeg", "libisal", "libyuv", "libuuid", "libz.")),
            "X extensions": ({"op": "screenshot", "args": {}}, ("libxcb-randr", "libxcb-shm")),
            "X test input": ({"op": "move", "args": {"x": 5, "y": 5}}, ("libxcb-xtest",)),
            # The session module's own libraries (the module's DT_NEEDED entries give them to Depends).
            "session module": ({"op": "check_permissions", "args": {}},
                               ("libatspi", "libglib-2.0", "libgio-2.0", "libgobject-2.0", "libdbus-1")),
        }
        desk = os.path.join(self.root, "usr", "bin", "zandrel-desk")
        have = depends(self.debs["zandrel-desk"])
        for group, (request, prefixes) in loaded_on_first_use.items():
            with self.subTest(group=group), subprocess.Popen([desk], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                                             stderr=subprocess.PIPE) as run:
                run.stdin.write(json.dumps({"id": 1, **request}).encode() + b"\n")
                run.stdin.flush()
                self.assertEqual(json.loads(run.stdout.readline()), {"ready": True})
                reply = json.loads(run.stdout.readline())
                with open(f"/proc/{run.pid}/maps") as maps:
                    files = {line.split()[-1] for line in maps if "/" in line}
                run.stdin.close()
                self.assertEqual((run.wait(timeout=60), run.stderr.read()), (0, b""))
                self.assertTrue(reply["ok"], reply)
                files = sorted(path for path in files if os.path.basename(path).startswith(prefixes))
                self.assertTrue(files, f"{request['op']} mapped none of {prefixes}")
                for path in files:
                    package = owner(path)
                    self.assertIn(package, have, f"{path} is {package}'s; Depends: {have}")

    def test_contents_are_the_programs_in_usr_bin(self):
        for package, deb in self.debs.items():
            listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                                     text=True).stdout
            files = sorted(line.split()[-1] for line in listing.splitlines() if not line.startswith("d"))
            # The OCR engine and the session module are modules that zandrel-desk loads from beside
            # itself on first use; it runs the app launcher zandrel-open from there too.
            expected = {"zandrel-desk": ["./usr/bin/zandrel-desk", "./usr/bin/zandrel-desk-ocr.so",
                                         "./usr/bin/zandrel-desk-session.so", "./usr/bin/zandrel-open"],
                        "zandrel-speech": ["./usr/bin/zandrel-speech"]}
            self.assertEqual(files, sorted(expected[package]))
            for line in listing.splitlines():
                if line.startswith("-") and "/usr/bin/" in line:
                    # Programs run; the modules are libraries that are only loaded.
                    mode = "-rw-r--r--" if line.endswith(".so") else "-rwxr-xr-x"
                    self.assertTrue(line.startswith(mode + " root/root"), line)

    def test_extracted_desk_answers_ping_and_probe(self):
        desk = os.path.join(self.root, "usr", "bin", "zandrel-desk")
        run = subprocess.run([desk], input=b'{"id":1,"op":"ping"}\n', capture_output=True, timeout=60)
        lines = [json.loads(line) for line in run.stdout.splitlines()]
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertEqual(lines, [{"ready": True}, {"id": 1, "ok": True, "result": "pong"}])
        probe = subprocess.run([desk, "--probe-permissions"], capture_output=True, timeout=60)
        self.assertEqual((probe.returncode, probe.stderr), (0, b""))
        self.assertEqual(json.loads(probe.stdout), {"screenRecording": True, "accessibility": True})

    def test_extracted_desk_launches_an_app_through_its_own_launcher(self):
        data = os.path.join(self.temp.name, "data")
        os.makedirs(os.path.join(data, "applications"), exist_ok=True)
        with open(os.path.join(data, "applications", "zandrel-packaged.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Packaged Dialog\n"
                    "Exec=zenity --info --title=Packaged --text=hello\n")
        env = dict(os.environ, XDG_DATA_HOME=data, XDG_DATA_DIRS=os.path.join(self.temp.name, "none"))
        desk = os.path.join(self.root, "usr", "bin", "zandrel-desk")
        request = {"id": 1, "op": "launch_app", "args": {"name": "Packaged Dialog"}}
        with subprocess.Popen([desk], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE) as run:
            run.stdin.write(json.dumps(request).encode() + b"\n")
            run.stdin.flush()
            self.assertEqual(json.loads(run.stdout.readline()), {"ready": True})
            reply = json.loads(run.stdout.readline())
            run.stdin.close()
            self.assertEqual((run.wait(timeout=60), run.stderr.read()), (0, b""))
        self.assertTrue(reply["ok"], reply)
        window = reply["result"]["window"]
        self.assertEqual(window["title"], "Packaged", reply)
        # The window's client, as X names it, runs the program that the entry names.
        xprop = subprocess.run(["xprop", "-id", str(window["handle"]), "_NET_WM_PID"], capture_output=True,
                               text=True, check=True).stdout
        pid = int(xprop.split("=")[1])
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            argv = f.read().split(b"\0")[:-1]
        os.kill(pid, 15)
        self.assertEqual(argv, [b"zenity", b"--info", b"--title=Packaged", b"--text=hello"])

    def test_extracted_speech_starts_and_reports_a_missing_sound_server(self):
        speech = os.path.join(self.root, "usr", "bin", "zandrel-speech")
        env = dict(os.environ, PULSE_SERVER=f"unix:{self.temp.name}/no-server.sock")
        # Standard input stays open: its end would stop the run before the microphone is tried.
        with subprocess.Popen([speech, "1500"], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE) as run:
            line = run.stdout.readline()
            status = run.wait(timeout=60)
            run.stdin.close()
            stderr = run.stderr.read()
        self.assertEqual((status, stderr), (1, b""))
        self.assertEqual(json.loads(line)["reason"], "mic-permission")

def owner(path):
    """The package that installed a library file. With merged /usr, the loader may find a file under
    /usr/lib that its package installed under /lib, or the other way round."""
    other = path[len("/usr"):] if path.startswith("/usr/") else "/usr" + path
    for name in (path, other):
        found = subprocess.run(["dpkg", "-S", name], capture_output=True, text=True)
        if found.returncode == 0:
            return found.stdout.split(":")[0]
    raise AssertionError(f"no package owns {path}")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
