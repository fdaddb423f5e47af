"""Progress reaches Python on the calling thread; Ctrl-C is raised after the synthesis."""

import os
import subprocess
import sys
import textwrap
import threading

import pytest

import galevox

GRID = dict(shape=(64, 16, 16), spacing=(2.0, 2.0, 2.0))


class Recorder:
    def __init__(self):
        self.calls = []
        self.threads = set()

    def __call__(self, stage, done, total):
        self.calls.append((stage, done, total))
        self.threads.add(threading.get_ident())


def test_callable_sees_both_stages_on_the_calling_thread():
    recorder = Recorder()
    box = galevox.generate(**GRID, progress=recorder)
    plain = galevox.generate(**GRID)
    assert box.u.tobytes() == plain.u.tobytes()
    assert recorder.threads == {threading.get_ident()}
    colouring = [c for c in recorder.calls if c[0] == "colouring"]
    transform = [c for c in recorder.calls if c[0] == "transform"]
    assert colouring and transform
    assert recorder.calls.index(colouring[-1]) < recorder.calls.index(transform[0])
    assert [d for _, d, _ in colouring] == sorted(d for _, d, _ in colouring)
    assert colouring[-1][1] == colouring[-1][2]
    assert transform[-1][1:] == (3, 3)


class BarWithoutReset:
    """A bar whose count and total are plain attributes, as older tqdm bars have.

    Records (n, total) after each update.
    """

    def __init__(self):
        self.n, self.total, self.seen = 0, None, []

    def update(self, step):
        self.n += step
        self.seen.append((self.n, self.total))


class FakeBar(BarWithoutReset):
    """The part of a tqdm bar that generate uses."""

    def __init__(self):
        super().__init__()
        self.descriptions = []

    def reset(self, total=None):
        self.n, self.total = 0, total

    def set_description(self, text):
        self.descriptions.append(text)


@pytest.mark.parametrize("bar_type", [FakeBar, BarWithoutReset])
def test_bar_object_is_filled_per_stage(bar_type):
    bar = bar_type()
    galevox.generate(**GRID, progress=bar)
    assert all(0 <= n <= total for n, total in bar.seen)
    slabs = GRID["shape"][0]
    assert [n for n, total in bar.seen if total == slabs][-1] == slabs
    assert (bar.n, bar.total) == (3, 3)
    if bar_type is FakeBar:
        assert bar.descriptions == ["colouring", "transform"]


def test_exception_in_progress_is_raised_after_the_synthesis():
    calls = []

    def failing(stage, done, total):
        calls.append(stage)
        raise RuntimeError("stop here")

    with pytest.raises(RuntimeError, match="stop here"):
        galevox.generate(**GRID, progress=failing)
    assert calls == ["colouring"]
    assert galevox.generate(**GRID).u.shape == GRID["shape"]


def test_ctrl_c_during_synthesis_is_raised_when_it_finishes():
    # Ctrl-C comes from the progress report a tenth of the way into the
    # colouring, a point of the synthesis itself (never a timer). The call
    # raises KeyboardInterrupt, no report reaches the callback after it, and
    # the synthesis was left whole: the same process then makes a box with
    # every report of both stages and the bytes of an uninterrupted one.
    script = textwrap.dedent("""
        import os, signal, galevox
        grid = dict(shape=(256, 16, 16), spacing=(2.0, 2.0, 2.0), threads=1)
        reports = []

        def interrupting(stage, done, total):
            reports.append((stage, done))
            if stage == "colouring" and done >= total // 10 and ("sent", 0) not in reports:
                reports.append(("sent", 0))
                os.kill(os.getpid(), signal.SIGINT)

        try:
            galevox.generate(**grid, progress=interrupting)
            print("finished")
        except KeyboardInterrupt:
            print("interrupted", reports.index(("sent", 0)) == len(reports) - 1)
        after = []
        box = galevox.generate(**grid, progress=lambda stage, done, total: after.append(
            (stage, done, total)))
        print("after", after[-1] == ("transform", 3, 3), after[0][0] == "colouring",
              box.u.tobytes() == galevox.generate(**grid).u.tobytes())
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, check=False, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["interrupted True", "after True True True"]


def test_generate_from_its_own_progress_callback_is_refused():
    # In a child process with a time limit: a regression would hang for good.
    script = textwrap.dedent("""
        import galevox
        grid = dict(shape=(64, 16, 16), spacing=(2.0, 2.0, 2.0))
        refusals = []

        def nested(stage, done, total):
            try:
                galevox.generate(**grid)
            except RuntimeError as error:
                refusals.append(str(error))

        box = galevox.generate(**grid, progress=nested)
        print("refusals", len(refusals), box.u.tobytes() == galevox.generate(**grid).u.tobytes())
        print("message", refusals[0])
        galevox.generate(**grid, progress=lambda *report: galevox.generate(**grid))
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, check=False, timeout=120)
    lines = {line.split(" ", 1)[0]: line.split(" ", 1)[1] for line in result.stdout.splitlines()}
    calls, same_box = lines["refusals"].split()
    assert int(calls) > 1 and same_box == "True"
    assert lines["message"].startswith(
        "galevox.generate was called during a synthesis on the same thread")
    # Uncaught, the refusal is raised by the outer call once its synthesis is over.
    assert result.returncode == 1
    assert result.stderr.rstrip().splitlines()[-1].startswith("RuntimeError: galevox.generate")


def test_another_thread_waits_for_the_running_synthesis():
    boxes = []

    def start_another(stage, done, total):
        if not boxes and stage == "transform":
            worker = threading.Thread(target=lambda: boxes.append(galevox.generate(**GRID)))
            worker.start()
            boxes.append(worker)

    first = galevox.generate(**GRID, progress=start_another)
    boxes[0].join(timeout=120)
    assert not boxes[0].is_alive()
    assert boxes[1].u.tobytes() == first.u.tobytes()
