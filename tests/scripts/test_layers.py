# scripts/layers.py on small trees made for each case: which include edges it takes and which it refuses.
import contextlib
import importlib.util
import io
import pathlib
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "layers.py"
spec = importlib.util.spec_from_file_location("layers", SCRIPT)
layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(layers)

# name, files of the tree (path: text), whether layers.py accepts it, a text its report must hold
# (None: it reports nothing)
CASES = [
    ("down a layer", {"ui/a.cpp": '#include "text/b.h"\n', "text/b.h": ""}, True, "ui -> text  1"),
    ("within a folder, beside the file", {"app/a.cpp": '#include "b.h"\n', "app/b.h": ""}, True, "app -> app  1"),
    ("tests include what they test", {"tests/unit/a.cpp": '#include "app/b.h"\n', "app/b.h": ""}, True,
     "tests -> app  1"),
    ("ui up to app", {"ui/a.cpp": '#include "app/b.h"\n', "app/b.h": ""}, False, "ui -> app: ui/a.cpp"),
    ("text up to ui, by a relative path", {"text/a.cpp": '#include "../ui/b.h"\n', "ui/b.h": ""}, False,
     "text -> ui: text/a.cpp"),
    ("platform up to ui", {"platform/a.cpp": '  #  include "ui/b.h"\n', "ui/b.h": ""}, False,
     "platform -> ui: platform/a.cpp"),
    ("app up to the tests", {"app/a.h": '#include "tests/unit/b.h"\n', "tests/unit/b.h": ""}, False,
     "app -> tests"),
    ("an include of no file", {"ui/a.cpp": '#include "ui/gone.h"\n'}, False, "is no file of the tree"),
    ("a source outside the layers", {"extra/a.cpp": ""}, False, "extra/a.cpp: a source outside every layer"),
    ("system headers are not edges", {"text/a.cpp": "#include <app/b.h>\n"}, True, None),
]


class Layers(unittest.TestCase):
    def test_cases(self):
        for name, files, accepted, report in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, text in files.items():
                    (pathlib.Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
                    (pathlib.Path(root) / path).write_text(text)
                out, err = io.StringIO(), io.StringIO()
                sys.argv = ["layers.py", root]
                with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                    status = layers.main()
                self.assertEqual(status, 0 if accepted else 1, out.getvalue() + err.getvalue())
                if report is None:
                    self.assertEqual(out.getvalue() + err.getvalue(), "")
                else:
                    self.assertIn(report, out.getvalue() + err.getvalue())


if __name__ == "__main__":
    unittest.main()
