"""The Python module as a script uses it: read, write, convert, errors, threads."""
import ctypes
import os
import pathlib
import signal
import threading

import pytest

import ravo

SAMPLE = pathlib.Path(os.environ["RAVO_SOURCE_DIR"]) / "examples" / "pump.tnf"


def sample_variant(dx):
    """The sample with point 40 moved dx feet further along X."""
    text = SAMPLE.read_bytes()
    line = b"TO        40   8\n"
    assert line in text
    return text.replace(line, b"TO        40   %d\n" % (8 + dx))


def test_read_and_write_every_format(tmp_path):
    model = ravo.read(SAMPLE)
    assert model.name == "pump"
    assert model.warnings == []
    assert repr(model) == "<ravo.Model pump>"
    for fmt in ravo.formats():
        out = tmp_path / ("pump" + fmt["extension"])
        # A PCF file has no component for the sample's loads, and says so.
        assert len(model.write(out)) == (1 if fmt["extension"] == ".pcf" else 0)
        assert out.stat().st_size > 0
    assert model.to_json() == (tmp_path / "pump.json").read_text(encoding="utf-8")
    assert ravo.read(str(tmp_path / "pump.dbs")).to_json() == model.to_json()


def test_formats_describe_the_table():
    by_extension = {f["extension"]: f for f in ravo.formats()}
    assert by_extension[".tnf"]["readable"] and not by_extension[".tnf"]["drawn"]
    assert by_extension[".png"]["drawn"] and by_extension[".png"]["paged"]
    assert not by_extension[".svg"]["readable"]
    assert all(f["description"] for f in by_extension.values())


def test_options_reach_the_drawings(tmp_path):
    model = ravo.read(SAMPLE)
    model.write(tmp_path / "own.png")
    model.write(tmp_path / "iso.png", view="iso", size=(320, 240), names=True, dimensions=True)
    from PIL import Image

    assert Image.open(tmp_path / "iso.png").size == (320, 240)
    assert Image.open(tmp_path / "own.png").size == (640, 480)
    with pytest.raises(ravo.Error, match="not iso, x, y or z"):
        model.write(tmp_path / "bad.png", view="top")


def test_convert_matches_reading_and_writing(tmp_path):
    outputs = [tmp_path / "c.svg", tmp_path / "c.dxf"]
    assert ravo.convert(SAMPLE, outputs, view="x", names=True) == []
    model = ravo.read(SAMPLE)
    model.write(tmp_path / "w.svg", view="x", names=True)
    assert (tmp_path / "c.svg").read_bytes() == (tmp_path / "w.svg").read_bytes()


def test_convert_tries_every_output_then_names_the_failed(tmp_path):
    (tmp_path / "in.svg").mkdir()
    outputs = [tmp_path / "in.svg", tmp_path / "ok.dxf", tmp_path / "no" / "x.png"]
    with pytest.raises(ravo.Error) as failed:
        ravo.convert(SAMPLE, outputs)
    assert "in.svg" in str(failed.value) and "x.png" in str(failed.value)
    assert (tmp_path / "ok.dxf").stat().st_size > 0
    assert failed.value.problems


@pytest.mark.parametrize(
    "name, content, expected",
    [
        ("missing.tnf", None, "no such file"),
        ("folder.dbs", "folder", "not a regular file"),
        ("model.txt", b"x", "not a file ravo reads"),
        ("junk.dbs", bytes(range(256)) * 3, ""),
        ("junk.ekm", bytes(range(255, -1, -1)) * 7, ""),
    ],
)
def test_bad_input_raises_ravo_error(tmp_path, name, content, expected):
    path = tmp_path / name
    if content == "folder":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content)
    with pytest.raises(ravo.Error, match=expected) as failed:
        ravo.read(path)
    assert isinstance(failed.value, Exception)
    assert str(failed.value)


def test_bad_output_raises_ravo_error(tmp_path):
    model = ravo.read(SAMPLE)
    (tmp_path / "folder.glb").mkdir()
    for out in ["folder.glb", "nosuch/m.svg", "m.txt"]:
        with pytest.raises(ravo.Error):
            model.write(tmp_path / out)
    with pytest.raises(ravo.Error):
        model.write(tmp_path / "m.png", size=(1, 1))


def test_problems_are_text(tmp_path):
    # A line cut at 253 characters is a warning: the model is read, the
    # warning kept. An unknown record is an error, its text in Unicode.
    (tmp_path / "w.tnf").write_bytes(SAMPLE.read_bytes() + b"COMMENT   " + b"x" * 300 + b"\n")
    model = ravo.read(tmp_path / "w.tnf")
    assert model.warnings == ["The rest of a line longer than 253 characters is left out, at line 53"]
    assert model.write(tmp_path / "w.svg") == []
    (tmp_path / "u.tnf").write_bytes(SAMPLE.read_bytes() + b"B\x81GUS     1  2  3\n")
    with pytest.raises(ravo.Error, match="Unknown record at line 53: B\u00fcGUS"):
        ravo.read(tmp_path / "u.tnf")


def test_threads_give_the_files_of_one_after_the_other(tmp_path):
    for folder in ("sequential", "threads"):
        (tmp_path / folder).mkdir()
        for n in range(8):
            (tmp_path / folder / f"m{n}.tnf").write_bytes(sample_variant(n))

    def convert(folder, n):
        ravo.convert(folder / f"m{n}.tnf", [folder / f"m{n}{ext}" for ext in (".dbs", ".png", ".glb", ".dxf")])

    for n in range(8):
        convert(tmp_path / "sequential", n)
    threads = [threading.Thread(target=convert, args=(tmp_path / "threads", n)) for n in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    names = sorted(p.name for p in (tmp_path / "sequential").iterdir())
    assert len(names) == 8 * 5
    for name in names:
        assert (tmp_path / "threads" / name).read_bytes() == (tmp_path / "sequential" / name).read_bytes(), name


def c_signal_handlers():
    """The C library's handler of each signal a program might catch."""
    libc = ctypes.CDLL(None, use_errno=True)
    handlers = {}
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGXFSZ, signal.SIGPIPE, signal.SIGWINCH):
        action = ctypes.create_string_buffer(256)  # a struct sigaction, its handler first
        assert libc.sigaction(int(sig), None, action) == 0
        handlers[sig] = action.raw[:8]
    return handlers


def test_installs_no_signal_handler(tmp_path):
    before = c_signal_handlers()
    ravo.convert(SAMPLE, [tmp_path / "s.dbs", tmp_path / "s.png", tmp_path / "s.hp"])
    assert c_signal_handlers() == before


def test_module_documents_itself():
    assert ravo.__version__.count(".") == 2
    assert "ravo.read" in ravo.__doc__
    assert ravo.read.__doc__ and ravo.Model.write.__doc__
    assert issubclass(ravo.Error, Exception)
