"""galevox.cases: the plan and the run of a load-case file, the same boxes as
the command line's `galevox cases`, and its refusals."""

import csv
import fcntl
import json
import os
import signal
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import galevox

# The small set the command line's tests use too.
SET = (Path(__file__).parent.parent / "support" / "small_set.toml").read_text()


def write_set(folder, text=SET):
    path = folder / "dlc.toml"
    path.write_text(text)
    return path


def test_plan_lists_the_cases_as_the_dry_run_does(tmp_path):
    case_set = galevox.cases(write_set(tmp_path), folder=tmp_path / "out")
    assert [c["name"] for c in case_set.cases] == [
        "NTM_U6.0_s600001", "NTM_U6.0_s600002", "NTM_U12.0_s1200001", "NTM_U12.0_s1200002"]
    first = case_set.cases[0]
    assert first["shape"] == (64, 8, 8)
    assert first["shape"][0] * first["dt"] == pytest.approx(30.0)
    dry = subprocess.run([os.environ["GALEVOX_CLI"], "cases", "dlc.toml", "--out-dir",
                          str(tmp_path / "out"), "--dry-run"], cwd=tmp_path, capture_output=True,
                         text=True, check=True)
    # The last line's estimate of the time is measured each time.
    assert str(case_set).splitlines()[:-1] == dry.stdout.splitlines()[:-1]
    assert "synthesis about" in dry.stdout.splitlines()[-1]
    assert not (tmp_path / "out").exists()


def test_run_writes_the_boxes_of_the_command_line(tmp_path):
    (tmp_path / "py").mkdir()
    (tmp_path / "cli").mkdir()
    for folder in ("py", "cli"):
        write_set(tmp_path / folder)
    reports = []
    rows = galevox.cases(tmp_path / "py" / "dlc.toml", folder=tmp_path / "py" / "out").run(
        progress=lambda done, total, line: reports.append((done, total)))
    subprocess.run([os.environ["GALEVOX_CLI"], "cases", "dlc.toml", "--out-dir", "out", "-q"],
                   cwd=tmp_path / "cli", check=True, capture_output=True)
    assert reports == [(1, 4), (2, 4), (3, 4), (4, 4)]
    assert [r["sigma_u_hub"] for r in rows] == pytest.approx([r["sigma1"] for r in rows])
    ours, theirs = tmp_path / "py" / "out", tmp_path / "cli" / "out"
    assert sorted(os.listdir(ours)) == sorted(os.listdir(theirs))
    # The info files record the names as each run was given them (here absolute
    # and relative); everything else is the same.
    for name in os.listdir(ours):
        if name.endswith(".json"):
            a, b = (json.loads((folder / name).read_text()) for folder in (ours, theirs))
            for metadata in (a, b):
                metadata.pop("command"), metadata["files"].pop("info")
            assert a == b, name
        elif name.endswith((".bin", ".wnd", ".sum", ".dat")):
            assert (ours / name).read_bytes() == (theirs / name).read_bytes(), name
    index = galevox.read_index(theirs / "dlc.csv")
    assert [dict(r, metadata_sha256=None) for r in rows] == \
        [dict(r, metadata_sha256=None) for r in index]


def test_run_refuses_a_folder_with_the_sets_index(tmp_path):
    case_set = galevox.cases(write_set(tmp_path), folder=tmp_path / "out")
    case_set.run()
    with pytest.raises(ValueError, match="give resume=True to finish it or overwrite=True"):
        case_set.run()
    rows = case_set.run(resume=True)
    assert len(rows) == 4


@pytest.mark.parametrize("arguments, error, match", [
    (dict(resume=True, overwrite=True), ValueError, "resume and overwrite exclude each other"),
    (dict(progress=5), TypeError, "progress must be None or a callable .* got int"),
], ids=["resume and overwrite", "progress not callable"])
def test_run_refuses_its_arguments_before_any_box(tmp_path, arguments, error, match):
    case_set = galevox.cases(write_set(tmp_path), folder=tmp_path / "out")
    with pytest.raises(error, match=match):
        case_set.run(**arguments)
    assert not (tmp_path / "out").exists()


class StopRequested(Exception):
    pass


def raise_from_callback():
    raise StopRequested("the callback stops the set")


def press_ctrl_c():
    os.kill(os.getpid(), signal.SIGINT)


@pytest.mark.parametrize("stop, error", [
    (raise_from_callback, StopRequested),
    (press_ctrl_c, KeyboardInterrupt),
], ids=["callback exception", "sigint"])
@pytest.mark.parametrize("resumed", [False, True], ids=["new set", "resumed set"])
def test_a_stopped_run_ends_after_the_current_box(tmp_path, stop, error, resumed):
    case_set = galevox.cases(write_set(tmp_path), folder=tmp_path / "out")
    if resumed:
        case_set.run()
    reports = []

    def progress(done, total, line):
        reports.append(done)
        if done == 2:
            stop()

    with pytest.raises(error):
        case_set.run(progress=progress, resume=resumed)
    assert reports == [1, 2]
    names = [c["name"] for c in case_set.cases]
    rows = galevox.read_index(case_set.index_path)
    # A resumed run stopped among the boxes it keeps still lists those after it.
    assert [r["name"] for r in rows] == (names if resumed else names[:2])
    for case in case_set.cases[:2]:
        galevox.load(tmp_path / "out" / case["metadata"])  # whole: every checksum holds
    left = os.listdir(tmp_path / "out")
    if not resumed:
        assert not [n for n in left if any(n.startswith(c) for c in names[2:])]
    assert not [n for n in left if n.endswith(".tmp")]
    kept = []
    assert len(case_set.run(resume=True, progress=lambda done, total, line: kept.append(
        line.endswith("kept")))) == 4
    assert kept == [True, True, resumed, resumed]


@pytest.mark.parametrize("text, error, match", [
    (SET + "seeds = 3\n", ValueError, r"dlc.toml line 22: unknown key \"set.seeds\""),
    (SET.replace("duration = 30.0", "duration = -30.0"), ValueError,
     r"line 6: duration: must be a finite number above 0"),
    (None, FileNotFoundError, "missing.toml"),
    # Nesting the TOML parser would recurse on until the stack ends.
    (SET + "[" + ".".join(["a"] * 50000) + "]\n", ValueError,
     r"dlc.toml line 22: tables, arrays or dotted keys nested more than 3 levels deep"),
    (SET + ".".join(["a"] * 50000) + " = 1\n", ValueError,
     r"dlc.toml line 22: tables, arrays or dotted keys nested more than 3 levels deep"),
    (SET.replace("[6.0, 12.0]", "{from = 10.0, to = 10.0, step = 1e-30}"), ValueError,
     r"line 18: set.hub_speeds: the range from 10 to 10 by 1e-30: the step is too small"),
])
def test_plan_refusals(tmp_path, text, error, match):
    path = write_set(tmp_path, text) if text else tmp_path / "missing.toml"
    with pytest.raises(error, match=match):
        galevox.cases(path, folder=tmp_path / "out")


@pytest.mark.parametrize("edit", [
    ("[grid]\n", "[grid]\nnx = 32\n"),
    ('"wnd"]', '"wnd", "bts"]'),
    ('model = "NTM"', 'model = "ETM"\n[set.standard]\n'),
], ids=["nx", "formats", "model"])
def test_resume_makes_again_the_boxes_an_edit_changed(tmp_path, edit):
    galevox.cases(write_set(tmp_path), folder=tmp_path / "out").run()
    edited = SET.replace(*edit).replace("[set.standard]\n", "").replace(
        "[set]\n", '[set]\nname = "NTM"\n')
    (tmp_path / "fresh").mkdir()
    fresh = galevox.cases(write_set(tmp_path / "fresh", edited), folder=tmp_path / "fresh" / "out")
    lines = []
    rows = galevox.cases(write_set(tmp_path, edited), folder=tmp_path / "out").run(
        resume=True, progress=lambda done, total, line: lines.append(line))
    assert not [line for line in lines if "kept" in line]
    assert [dict(r, metadata_sha256=None) for r in rows] == \
        [dict(r, metadata_sha256=None) for r in fresh.run()]


def test_run_stops_at_once_while_another_run_holds_the_set(tmp_path):
    case_set = galevox.cases(write_set(tmp_path), folder=tmp_path / "out")
    case_set.run()
    (tmp_path / "out" / "NTM_U6.0_s600002_u.json").unlink()  # a box to make again
    index = (tmp_path / "out" / "dlc.csv").read_bytes()
    with open(tmp_path / "out" / ".dlc.csv.lock", "w") as lock:  # as a run takes it
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        before = sorted(os.listdir(tmp_path / "out"))
        for options in ({"resume": True}, {"overwrite": True}):
            with pytest.raises(OSError, match="another run is making this load-case set now"):
                case_set.run(**options)
            assert sorted(os.listdir(tmp_path / "out")) == before
    assert (tmp_path / "out" / "dlc.csv").read_bytes() == index


# A set name with every character CSV quotes: a comma, a quote, a line feed.
ODD_NAME = 'a,b "c"\nd'


@pytest.fixture
def odd_set(tmp_path):
    text = SET.replace("[set]\n", f'[set]\nname = {json.dumps(ODD_NAME)}\n'
                                  'name_template = "box_{seed}"\n')
    case_set = galevox.cases(write_set(tmp_path, text), folder=tmp_path / "out")
    case_set.run()
    return case_set


def test_the_index_quotes_what_csv_needs(odd_set):
    with open(odd_set.index_path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    assert [r["set"] for r in rows] == [ODD_NAME] * 4
    assert [r["set"] for r in galevox.read_index(odd_set.index_path)] == [ODD_NAME] * 4
    lines = []
    odd_set.run(resume=True, progress=lambda done, total, line: lines.append(line))
    assert len([line for line in lines if "whole from an earlier run, kept" in line]) == 4


def test_pandas_reads_the_index(odd_set):
    pandas = pytest.importorskip("pandas")
    index = pandas.read_csv(odd_set.index_path)
    assert index["set"].tolist() == [ODD_NAME] * 4
    assert index["nx"].tolist() == [64, 64, 128, 128]


def test_a_set_that_fails_removes_the_folder_it_made(tmp_path):
    write_set(tmp_path)
    script = textwrap.dedent("""
        import resource, signal, galevox
        case_set = galevox.cases("dlc.toml", folder="new/deep")
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))  # a full disk
        try:
            case_set.run()
        except RuntimeError as e:
            print("RuntimeError:", e)
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, cwd=tmp_path, check=False)
    assert result.returncode == 0, result.stderr
    assert "RuntimeError: NTM_U6.0_s600001: cannot write new/deep/" in result.stdout
    assert sorted(p.name for p in tmp_path.iterdir()) == ["dlc.toml"]
