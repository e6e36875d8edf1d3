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
                             "libxcb-xtest0", "libxcb-shm0", "libxcb-composite0", "libxcb-damage0", "libxcb-res0",
                             # the GNOME module's own libraries, and the frame reader's
                             "libwayland-client0", "libxkbcommon0", "libpipewire-0.3-0"],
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

    def test_contents_are_the_programs_their_modules_and_documents(self):
        multiarch = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True, capture_output=True,
                                   text=True).stdout.strip()
        for package, deb in self.debs.items():
            listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                                     text=True).stdout
            files = sorted(line.split()[-1] for line in listing.splitlines() if not line.startswith("d"))
            docs = [f"./usr/share/doc/{package}/changelog.gz", f"./usr/share/doc/{package}/copyright"]
            # The OCR engine, the session module and the GNOME desktop are private modules that zandrel-desk
            # loads when it needs them from the package's library folder, found from where the program is.
            expected = {"zandrel-desk": ["./usr/bin/zandrel-desk", "./usr/bin/zandrel-open",
                                         f"./usr/lib/{multiarch}/zandrel/zandrel-desk-ocr.so",
                                         f"./usr/lib/{multiarch}/zandrel/zandrel-desk-session.so",
                                         f"./usr/lib/{multiarch}/zandrel/zandrel-desk-gnome.so",
                                         "./usr/share/man/man1/zandrel-desk.1.gz", "./usr/share/man/man1/zandrel-open.1.gz"],
                        "zandrel-speech": ["./usr/bin/zandrel-speech", "./usr/share/man/man1/zandrel-speech.1.gz"]}
            # The GNOME Shell extension, one folder per variant, which the GNOME backend installs for the user.
            extension = [f"./usr/share/zandrel/gnome-shell/{variant}/desk-windows@zandrel/{name}"
                         for variant in ("43", "45")
                         for name in ("extension.js", "metadata.json", "org.zandrel.Desk.Windows1.xml")]
            expected["zandrel-desk"] += extension
            self.assertEqual(files, sorted(expected[package] + docs))
            for line in listing.splitlines():
                if line.startswith("-"):
                    # Programs run; modules and documents are only read.
                    mode = "-rwxr-xr-x" if "/usr/bin/" in line else "-rw-r--r--"
                    self.assertTrue(line.startswith(mode + " root/root"), line)

    def test_lintian_finds_no_error_and_no_warning(self):
        run = subprocess.run(["lintian", "--fail-on", "error,warning", *sorted(self.debs.values())],
                             capture_output=True, text=True, timeout=300)
        print(f"lintian: {run.stdout.strip() or 'no tags'}", file=sys.stderr)
        self.assertEqual((run.returncode, run.stdout), (0, ""), run.stderr)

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
        # The entry's name is found in the user's own data folder alone; the system's folders stay
        # named, since the dialog itself needs their icons to start.
        env = dict(os.environ, XDG_DATA_HOME=data)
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

    def test_npm_tarball_installs_into_an_empty_project_and_serves_the_installed_desk(self):
        node_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clients", "node")
        packed = os.path.join(self.temp.name, "npm")
        project = os.path.join(self.temp.name, "project")
        os.makedirs(project)
        os.makedirs(packed)
        npm = ["npm", "--no-audit", "--no-fund", "--loglevel=error"]
        pack = subprocess.run([*npm, "pack", "--json", "--pack-destination", packed], cwd=node_dir, check=True,
                              capture_output=True, text=True, timeout=300)
        tarball = os.path.join(packed, json.loads(pack.stdout)[0]["filename"])
        subprocess.run([*npm, "init", "-y"], cwd=project, check=True, capture_output=True, timeout=120)
        subprocess.run([*npm, "install", "--prefer-offline", tarball], cwd=project, check=True, capture_output=True,
                       timeout=600)
        # The package finds zandrel-desk on PATH: here the one extracted from the Debian package.
        env = {key: value for key, value in os.environ.items() if key != "ZANDREL_DESK"}
        env["PATH"] = os.path.join(self.root, "usr", "bin") + os.pathsep + env["PATH"]
        messages = [
            {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {
                "protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "t", "version": "1"}}},
            {"jsonrpc": "2.0", "method": "notifications/initialized"},
            {"jsonrpc": "2.0", "id": 2, "method": "tools/call", "params": {"name": "check_permissions", "arguments": {}}},
        ]
        with subprocess.Popen([os.path.join(project, "node_modules", ".bin", "zandrel-mcp")], cwd=project, env=env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as run:
            for message in messages:
                run.stdin.write(json.dumps(message).encode() + b"\n")
            run.stdin.flush()
            replies = {}
            while len(replies) < 2:
                line = run.stdout.readline()
                if not line:
                    run.wait(timeout=60)
                    self.fail(f"zandrel-mcp ended with status {run.returncode}: {run.stderr.read().decode()}")
                reply = json.loads(line)
                replies[reply.get("id")] = reply
            run.stdin.close()
            status, stderr = run.wait(timeout=60), run.stderr.read()
        self.assertEqual((status, stderr), (0, b""))
        self.assertEqual(replies[1]["result"]["serverInfo"]["name"], "zandrel-desk")
        # The permission check loads the session module from the package's library folder.
        permissions = replies[2]["result"]["structuredContent"]
        self.assertEqual((permissions["screenRecording"], permissions["accessibility"]), (True, True), replies[2])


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
