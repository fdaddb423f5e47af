#!/usr/bin/python3
"""Draws and tabulates the CSV files of one galevox-validate run.

    plot_validation.py plot CSV_FOLDER PNG [--title TITLE]
        log-log spectra along x, box against the discrete and the continuum
        model, one panel each for u, v, w and the u-w co-spectrum
    plot_validation.py table CSV_FOLDER
        Markdown tables of the figures and the variance ratios, on stdout

Uses Debian's python3-matplotlib with the Agg backend (no display needed).
"""
import argparse
import csv
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PANELS = [
    ("uu", "u", 1.0),
    ("vv", "v", 1.0),
    ("ww", "w", 1.0),
    ("uw", "u-w co-spectrum (sign reversed)", -1.0),
]


def read_rows(folder, name):
    with open(os.path.join(folder, name), newline="") as f:
        return list(csv.DictReader(f))


def parameters(folder):
    return {row["key"]: row["value"] for row in read_rows(folder, "parameters.csv")}


def columns(rows, sign, log_axes):
    """The three curves of a panel; non-positive values drop out of log axes."""
    def series(column):
        values = [sign * float(r[column]) for r in rows]
        return [v if v > 0 or not log_axes else float("nan") for v in values]
    return series("box"), series("discrete_model"), series("continuum_model")


def plot(folder, png, title):
    fig, axes = plt.subplots(2, 2, figsize=(10, 7.5), sharex=True)
    # Without shear the model's u-w co-spectrum is zero: that panel then shows
    # the box's co-spectrum around zero on a linear axis.
    uu = [abs(float(r["continuum_model"])) for r in read_rows(folder, "spectrum_uu.csv")]
    uw = [abs(float(r["continuum_model"])) for r in read_rows(folder, "spectrum_uw.csv")]
    no_shear = max(uw) <= 1e-6 * max(uu)
    for ax, (quantity, label, sign) in zip(axes.flat, PANELS):
        # k1 = 0 has no place on log axes; the Nyquist bin stands for one wave
        # number where the others stand for two, so its one-sided density is halved.
        rows = read_rows(folder, f"spectrum_{quantity}.csv")[1:-1]
        k1 = [float(r["k1"]) for r in rows]
        linear = quantity == "uw" and no_shear
        box, discrete, continuum = columns(rows, 1.0 if linear else sign, not linear)
        draw = ax.semilogx if linear else ax.loglog
        draw(k1, box, color="0.55", linewidth=0.7, label="box (mean over seeds)")
        draw(k1, discrete, "b--", linewidth=1.2, label="model, box grid")
        draw(k1, continuum, "r-", linewidth=1.0, label="model, continuum")
        ax.set_title("u-w co-spectrum (zero in the model: no shear)" if linear else label)
        ax.grid(True, which="major", linewidth=0.4, alpha=0.5)
    for ax in axes[1]:
        ax.set_xlabel("k1 [rad / length unit]")
    for ax in axes[:, 0]:
        ax.set_ylabel("one-sided spectrum F(k1)")
    axes[0, 0].legend(loc="lower left", fontsize=8)
    p = parameters(folder)
    seeds = p["seeds"].split()
    seeds = " ".join(seeds) if len(seeds) <= 8 else f"{seeds[0]} ... {seeds[-1]} ({len(seeds)})"
    fig.suptitle(title or "", fontsize=11)
    fig.text(0.5, 0.005,
             f"{p['nx']} x {p['ny']} x {p['nz']} points over {p['length']} x {p['width']} x "
             f"{p['height']}, alpha-eps {p['alpha_eps']}, L {p['L']}, Gamma {p['gamma']}, "
             f"compensation {p['compensation']}, seeds {seeds}",
             ha="center", va="bottom", fontsize=8)
    fig.tight_layout(rect=(0, 0.02, 1, 0.97))
    fig.savefig(png, dpi=90)


def fmt(value):
    return f"{float(value):.3f}"


def ratio(numerator, denominator, scale):
    """numerator / denominator, or a dash where the model is zero (u-w without shear)."""
    if abs(float(denominator)) <= 1e-6 * scale:
        return "–"
    return fmt(float(numerator) / float(denominator))


def table(folder):
    figures = read_rows(folder, "figures.csv")
    variances = read_rows(folder, "variances.csv")
    octave = {r["quantity"]: r for r in read_rows(folder, "top_octave.csv")}
    scale = max(abs(float(r["continuum_model"])) for r in variances)
    octave_scale = max(abs(float(r["continuum_model"])) for r in octave.values())
    names = {"sigma_v/sigma_u": "σv/σu", "sigma_w/sigma_u": "σw/σu", "rho_uw": "ρuw"}
    lines = ["| figure | box (mean ± std over seeds) | model, box grid | model, continuum |",
             "|---|---|---|---|"]
    for r in figures:
        lines.append(f"| {names[r['figure']]} | {fmt(r['box_mean'])} ± {fmt(r['box_std'])} | "
                     f"{fmt(r['discrete_model'])} | {fmt(r['continuum_model'])} |")
    lines += ["", "| quantity | box (mean ± std over seeds) | box / model on box grid | "
              "box / continuum model | top octave of k1: box / continuum |",
              "|---|---|---|---|---|"]
    for r in variances:
        o = octave[r["quantity"]]
        lines.append(f"| ⟨{r['quantity']}⟩ | {fmt(r['box_mean'])} ± {fmt(r['box_std'])} | "
                     f"{ratio(r['box_mean'], r['discrete_model'], scale)} | "
                     f"{ratio(r['box_mean'], r['continuum_model'], scale)} | "
                     f"{ratio(o['box_mean'], o['continuum_model'], octave_scale)} |")
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("plot")
    p.add_argument("folder")
    p.add_argument("png")
    p.add_argument("--title", default="")
    t = sub.add_parser("table")
    t.add_argument("folder")
    args = parser.parse_args()
    if args.command == "plot":
        plot(args.folder, args.png, args.title)
    else:
        table(args.folder)


if __name__ == "__main__":
    main()
