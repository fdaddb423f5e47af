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


class FakeBar:
    """The part of a tqdm bar that generate uses."""

    def __init__(self):
        self.n, self.total, self.descriptions = 0, None, []

    def reset(self, total=None):
        self.n, self.total = 0, total

    def set_description(self, text):
        self.descriptions.append(text)

    def update(self, step):
        self.n += step


def test_bar_object_is_filled_per_stage():
    bar = FakeBar()
    galevox.generate(**GRID, progress=bar)
    assert bar.descriptions == ["colouring", "transform"]
    assert (bar.n, bar.total) == (3, 3)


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
    # The signal comes a tenth of the way into the synthesis. Had it stopped
    # the call there, the call would take a tenth of the time; it must run to
    # the end (half the time allows for a machine busy with other work).
    script = textwrap.dedent("""
        import os, signal, threading, time, galevox
        grid = dict(shape=(2048, 32, 32), spacing=(2.0, 2.0, 2.0), threads=1)
        start = time.monotonic()
        galevox.generate(**grid)
        alone = time.monotonic() - start
        threading.Timer(alone / 10, os.kill, (os.getpid(), signal.SIGINT)).start()
        start = time.monotonic()
        try:
            galevox.generate(**grid)
        except KeyboardInterrupt:
            print("interrupted", alone, time.monotonic() - start)
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, check=False)
    assert result.returncode == 0, result.stderr
    words = result.stdout.split()
    assert "interrupted" in words
    alone, interrupted = map(float, words[words.index("interrupted") + 1:])
    assert interrupted > 0.5 * alone
