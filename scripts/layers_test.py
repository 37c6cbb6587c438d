#!/usr/bin/env python3
"""Tests of layers.py: the declared table on small trees of made-up files,
and the real tree with a file or two injected."""
import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.py")
ROOT = os.path.join(os.path.dirname(SCRIPT), "..")

OBJ_HEADER = "client/objects/include/clnObjects/clnProbeObj.h"
APP_HEADER = "client/app/include/clnApp/clnProbeApp.h"
WORLD_HEADER = "client/world/include/clnWorld/clnProbeWorld.h"
GUI_HEADER = "client/gui/include/clnGui/clnProbeGui.h"


def includes(*headers):
    return "#pragma once\n" + "".join('#include "%s"\n' % h for h in headers)


def real_text(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def order_check(files, known=()):
    """Runs the library order check on a tree of the given files alone,
    with the given known breaches."""
    with tempfile.TemporaryDirectory() as root, mock.patch.object(layers, "KNOWN_BREACHES", set(known)):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            failed = layers.check(layers.Tree(root, files))
    return failed, out.getvalue().splitlines()


class OrderTests(unittest.TestCase):

    def test_includes_against_the_order_name_file_and_line(self):
        cases = [
            ("objects into the application", {
                OBJ_HEADER: includes(),
                APP_HEADER: includes(),
                "client/objects/src/clnProbeObj.cpp": includes("yem/yStr.h", "clnApp/clnProbeApp.h"),
            }, "client/objects/src/clnProbeObj.cpp:3: clnObjects includes %s of clnApp (above it)" % APP_HEADER),
            ("beside on one line", {
                "net/include/net/vornProbe.h": includes(),
                "zsl/src/zslProbe.cpp": includes("net/vornProbe.h"),
            }, "zsl/src/zslProbe.cpp:2: zsl includes net/include/net/vornProbe.h of net (beside it)"),
            ("a public header into a private one above", {
                "client/app/src/clnProbeAppPrivate.h": includes(),
                OBJ_HEADER: includes("clnProbeAppPrivate.h"),
            }, "%s:2: clnObjects includes client/app/src/clnProbeAppPrivate.h of clnApp (above it)" % OBJ_HEADER),
            ("the runtime into the compiler's folder inside its own", {
                "zsl/src/comp/zslcProbe.h": includes(),
                "zsl/src/zslProbe.cpp": includes("comp/zslcProbe.h"),
            }, "zsl/src/zslProbe.cpp:2: zsl includes zsl/src/comp/zslcProbe.h of zslc (above it)"),
            ("a library into the test helpers", {
                "testing/include/testing/tlProbe.h": includes(),
                "zsl/src/zslProbe.cpp": includes("testing/tlProbe.h"),
            }, "zsl/src/zslProbe.cpp:2: zsl includes testing/include/testing/tlProbe.h of tl_testsupport (above it)"),
            ("a library into a lower library's tests", {
                "Wefa/tests/WefaProbeSupport.h": includes(),
                "client/objects/src/clnProbeObj.cpp": includes("WefaProbeSupport.h"),
            }, "client/objects/src/clnProbeObj.cpp:2: clnObjects includes Wefa/tests/WefaProbeSupport.h of wefa tests"
               " (test code)"),
            ("tests into a higher library", {
                APP_HEADER: includes(),
                "client/objects/tests/ProbeTests.cpp": includes("clnApp/clnProbeApp.h"),
            }, "client/objects/tests/ProbeTests.cpp:2: clnObjects tests includes %s of clnApp (above it)" % APP_HEADER),
            ("a program into another on its line", {
                "launcher/src/ConnectProbe.h": includes(),
                "client/main/ProbeMain.cpp": includes("ConnectProbe.h"),
            }, "client/main/ProbeMain.cpp:2: TLClient includes launcher/src/ConnectProbe.h of TLConnect (beside it)"),
        ]
        for name, files, line in cases:
            with self.subTest(name):
                failed, lines = order_check(files)
                self.assertTrue(failed)
                self.assertEqual(lines, ["layers: " + line])

    def test_a_loop_between_two_libraries_is_named_with_its_includes(self):
        failed, lines = order_check({
            WORLD_HEADER: includes("clnGui/clnProbeGui.h"),
            GUI_HEADER: includes("clnWorld/clnProbeWorld.h"),
        })
        self.assertTrue(failed)
        self.assertEqual(lines, [
            "layers: %s:2: clnWorld includes %s of clnGui (above it)" % (WORLD_HEADER, GUI_HEADER),
            "layers: loop: clnGui -> clnWorld (%s:2); clnWorld -> clnGui (%s:2)" % (GUI_HEADER, WORLD_HEADER),
        ])

    def test_a_file_in_a_folder_no_library_declares_fails(self):
        for path in ("client/extras/clnProbe.cpp", "testing/newhelpers/tlProbe.h", "Src/Shared/UI/clnProbe.inl",
                     "tools/probe.cpp"):
            with self.subTest(path):
                failed, lines = order_check({path: includes()})
                self.assertTrue(failed)
                self.assertEqual(lines, ["layers: %s: no library declares its folder" % path])

    def test_includes_along_the_order_pass(self):
        failed, lines = order_check({
            OBJ_HEADER: includes("yem/yProbe.h", "zem/zemProbe.h"),
            "yem/include/yem/yProbe.h": includes(),
            "Src/Shared/include/zem/zemProbe.h": includes("yem/yProbe.h"),
            # Private headers of lower libraries some targets get on purpose.
            "Src/Shared/src/zemProbeRecord.h": includes(),
            "client/objects/src/clnProbeObj.cpp": includes("clnObjects/clnProbeObj.h", "zemProbeRecord.h"),
            APP_HEADER: includes("clnObjects/clnProbeObj.h", "clnWorld/clnProbeWorld.h"),
            WORLD_HEADER: includes("clnObjects/clnProbeObj.h"),
            # Tests: their library, the test helpers, lower libraries' test helpers.
            "testing/include/testing/tlProbe.h": includes("yem/yProbe.h"),
            "client/objects/tests/ClnObjProbeSupport.h": includes("clnObjects/clnProbeObj.h"),
            "client/app/tests/ProbeTests.cpp": includes("clnApp/clnProbeApp.h", "ClnObjProbeSupport.h",
                                                        "testing/tlProbe.h"),
            # Programs may use test helpers too.
            "bench/probeBench.cpp": includes("ClnObjProbeSupport.h", "testing/tlProbe.h"),
        })
        self.assertEqual(lines, [])
        self.assertFalse(failed)

    def test_a_header_is_found_beside_the_file_then_in_its_own_roots(self):
        # The application has headers of the same names; the compiler takes
        # the objects' own ones.
        failed, lines = order_check({
            "client/app/src/clnProbe.h": includes(),
            "client/app/src/win/clnProbeWin.h": includes(),
            "client/objects/src/win/clnProbe.h": includes(),
            "client/objects/src/win/clnProbeWin.h": includes(),
            "client/objects/src/win/clnProbeObj.cpp": includes("clnProbe.h", "win/clnProbeWin.h"),
        })
        self.assertEqual((failed, lines), (False, []))

    def test_a_known_breach_passes_until_it_is_gone(self):
        breach = ("client/objects/src/clnProbeObj.cpp", APP_HEADER)
        # The application includes the objects too: no loop while the
        # breach is known.
        files = {
            OBJ_HEADER: includes(),
            APP_HEADER: includes("clnObjects/clnProbeObj.h"),
            breach[0]: includes("clnApp/clnProbeApp.h"),
        }
        self.assertEqual(order_check(files, [breach]), (False, []))
        files[breach[0]] = includes()
        self.assertEqual(order_check(files, [breach]), (True, [
            "layers: %s no longer includes %s: drop it from KNOWN_BREACHES" % breach,
        ]))


def run_real(*extra):
    """layers.py --check on the real tree with files injected."""
    args = [sys.executable, SCRIPT, "--check"] + ["--extra=%s=%s" % e for e in extra]
    done = subprocess.run(args, capture_output=True, text=True, check=False)
    return done.returncode, done.stdout.splitlines()


class RealTreeTests(unittest.TestCase):

    def test_the_tree_passes_and_one_injected_breach_is_all_it_reports(self):
        code, lines = run_real((APP_HEADER, includes()),
                               ("client/objects/src/clnProbeObj.cpp", includes("clnApp/clnProbeApp.h")))
        self.assertEqual(lines[0],
                         "layers: client/objects/src/clnProbeObj.cpp:2: clnObjects includes %s of clnApp (above it)" %
                         APP_HEADER)
        # The application includes the objects, so the breach also closes a loop through it (and
        # through any library between them).
        self.assertGreater(len(lines), 1)
        for line in lines[1:]:
            self.assertRegex(line, r"^layers: loop: .*clnObjects -> clnApp \(client/objects/src/clnProbeObj\.cpp:2\)")
        self.assertEqual(code, 1)
        self.assertEqual(run_real(), (0, []))


def zsl_check(changes):
    """Runs the script runtime's layer check on its real files with some
    changed, added or (None) removed."""
    folders = [os.path.join(ROOT, f) for f in layers.ZSL_FOLDERS]
    files = {"%s/%s" % (f, n): real_text("%s/%s" % (f, n))
             for f, d in zip(layers.ZSL_FOLDERS, folders) for n in os.listdir(d) if n.endswith((".h", ".cpp"))}
    files.update(changes)
    files = {p: t for p, t in files.items() if t is not None}
    with tempfile.TemporaryDirectory() as root:
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            failed = layers.zsl_check(layers.zsl_files(layers.Tree(root, files)))
    return failed, out.getvalue().splitlines()


class ScriptRuntimeLayerTests(unittest.TestCase):

    def test_the_real_files_pass(self):
        self.assertEqual(zsl_check({}), (False, []))

    def test_the_model_stays_below_execution(self):
        opcodes = "zsl/include/zsl/zslOpcodes.h"
        cases = [
            ("model header", {opcodes: real_text(opcodes) + '#include "zsl/zslValue.h"\n'},
             "model header reaches execution: zslOpcodes.h -> zslValue.h"),
            ("through another header", {
                opcodes: real_text(opcodes) + '#include "zsl/zslProbeMid.h"\n',
                "zsl/include/zsl/zslProbeMid.h": includes("zsl/zslProcess.h"),
            }, "model header reaches execution: zslOpcodes.h -> zslProbeMid.h -> zslProcess.h"),
            ("model source", {"zsl/src/zslTypeMgrProbe.cpp": includes("zsl/zslTypeMgr.h", "zsl/zslVMStack.h")},
             "model source zslTypeMgrProbe.cpp reaches execution through zslVMStack.h"),
        ]
        # Model sources that include a breaching header are named too.
        for name, changes, line in cases:
            with self.subTest(name):
                failed, lines = zsl_check(changes)
                self.assertTrue(failed)
                self.assertIn("layers: zsl: " + line, lines)

    def test_a_listed_unit_without_files_fails(self):
        failed, lines = zsl_check({"zsl/include/zsl/zslOpcodes.h": None, "zsl/src/zslOpcodes.cpp": None})
        self.assertTrue(failed)
        self.assertIn("layers: zsl: listed unit zslOpcodes has no file", lines)


if __name__ == "__main__":
    unittest.main()
