#!/usr/bin/env python3
"""Generation over schools x powers x conditions x seeds, one run each.

Every run is `zedavozi-bench --generate SCHOOL --power P --conditions C
--seed S --out RESULT.DAT` in a process of its own. One TSV row per run:

  school power conditions seed unplaced cost tests ms failing_ms review_ms valid hash

where hash is the start of the SHA-256 of the written data set. The schools
are the real ones (every .DAT of --schools) and the synthetic presets, made
with make-school (seed 7).

  generation_matrix.py --bench B --make-school M --schools DIR [--out FILE.tsv]
  generation_matrix.py ... --record GOLDEN.tsv       write the golden table
  generation_matrix.py ... --golden GOLDEN.tsv       replay it: every row's
      unplaced, cost, tests and hash must be equal (exit 1 otherwise)
  --max-tests N   replay only golden rows of at most N feasibility tests
  --powers 2,3,4 --seeds 1,2,3 --conditions designed,usual --presets small,...
  --jobs N        runs at once (default: the processors)
  --baseline B2   also time another build of zedavozi-bench: each run is made
      by the two in turn, --repeat times each (default 5), and the fastest
      ms of each is kept; the rows gain baseline_ms and speedup (baseline
      over ms), the results of the two must be equal, and the sums of both
      times and their ratio close the output
"""
import argparse
import concurrent.futures
import glob
import hashlib
import os
import subprocess
import sys
import tempfile

PRESETS = ["small", "secondary", "large", "tight"]
COLUMNS = ["school", "power", "conditions", "seed", "unplaced", "cost", "tests", "ms", "failing_ms", "review_ms",
           "valid", "hash"]
GOLDEN_COLUMNS = ["school", "power", "conditions", "seed", "unplaced", "cost", "tests", "hash"]
COMPARED = ["unplaced", "cost", "tests", "hash"]
TIMED_COLUMNS = ["baseline_ms", "speedup"]


def key(row):
    return (row["school"], str(row["power"]), row["conditions"], str(row["seed"]))


def run_one(bench, path, school, power, conditions, seed, folder, tag=""):
    out = os.path.join(folder, "%s-p%s-%s-s%s%s.DAT" % (school, power, conditions, seed, tag))
    command = [bench, "--generate", path, "--power", str(power), "--conditions", conditions, "--seed", str(seed),
               "--out", out]
    done = subprocess.run(command, capture_output=True, text=True)
    figures = {}
    for line in done.stdout.splitlines():
        name, _, value = line.rpartition(" ")
        figures[name] = value
    row = {"school": school, "power": power, "conditions": conditions, "seed": seed}
    if "unplaced sessions" not in figures or not os.path.exists(out):
        row.update({c: "-" for c in COLUMNS[4:]})
        row["valid"] = "failed(%d)" % done.returncode
        return row
    with open(out, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:16]
    os.remove(out)
    row.update({
        "unplaced": figures["unplaced sessions"],
        "cost": figures["cost"],
        "tests": figures["feasibility tests"],
        "ms": figures["generate ms"],
        "failing_ms": figures.get("failing rings ms", "-"),
        "review_ms": figures.get("review passes ms", "-"),
        "valid": figures["valid"],
        "hash": digest,
    })
    return row


def run_timed(bench, baseline, repeat, path, school, power, conditions, seed, folder):
    """The run made by both builds in turn, the fastest ms of each kept."""
    row, other = None, None
    for _ in range(repeat):
        mine = run_one(bench, path, school, power, conditions, seed, folder)
        theirs = run_one(baseline, path, school, power, conditions, seed, folder, "-baseline")
        if row is None or (mine["ms"] != "-" and int(mine["ms"]) < int(row["ms"])):
            row = mine
        if other is None or (theirs["ms"] != "-" and int(theirs["ms"]) < int(other["ms"])):
            other = theirs
    row["baseline_ms"] = other["ms"]
    row["speedup"] = "-"
    if row["ms"] != "-" and other["ms"] != "-":
        row["speedup"] = "%.2f" % (int(other["ms"]) / max(int(row["ms"]), 1))
    if any(str(row[c]) != str(other[c]) for c in COMPARED):
        row["valid"] = "differs from baseline: %s" % " ".join("%s=%s" % (c, other[c]) for c in COMPARED)
    return row


def read_tsv(path):
    with open(path) as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]
    header, rows = lines[0], lines[1:]
    return [dict(zip(header, values)) for values in rows]


def write_tsv(path, rows, columns):
    with open(path, "w") as f:
        f.write("\t".join(columns) + "\n")
        for row in rows:
            f.write("\t".join(str(row[c]) for c in columns) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--make-school", required=True)
    parser.add_argument("--schools", required=True, help="folder of real schools (.DAT)")
    parser.add_argument("--out", help="TSV of every run (default: standard output)")
    parser.add_argument("--record", help="write the golden table")
    parser.add_argument("--golden", help="replay the golden table")
    parser.add_argument("--max-tests", type=int, help="replay only golden rows of at most this many tests")
    parser.add_argument("--powers", default="2,3,4")
    parser.add_argument("--seeds", default="1,2,3")
    parser.add_argument("--conditions", default="designed,usual")
    parser.add_argument("--presets", default=",".join(PRESETS))
    parser.add_argument("--only", help="schools to run, by name, comma separated")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--baseline", help="another zedavozi-bench to time against")
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    columns = COLUMNS + (TIMED_COLUMNS if args.baseline else [])

    with tempfile.TemporaryDirectory(prefix="generation-matrix-") as folder:
        schools = {}
        for path in sorted(glob.glob(os.path.join(args.schools, "*.DAT"))):
            schools[os.path.splitext(os.path.basename(path))[0]] = path
        for preset in [p for p in args.presets.split(",") if p]:
            path = os.path.join(folder, "preset-%s.DAT" % preset)
            subprocess.run([args.make_school, "--preset", preset, "--seed", "7", "--out", path], check=True,
                           capture_output=True)
            schools["preset-" + preset] = path
        if args.only:
            wanted = set(args.only.split(","))
            schools = {name: path for name, path in schools.items() if name in wanted}

        golden = {}
        if args.golden:
            golden = {key(row): row for row in read_tsv(args.golden)}
            runs = [(r["school"], int(r["power"]), r["conditions"], int(r["seed"])) for r in golden.values()
                    if r["school"] in schools and (args.max_tests is None or int(r["tests"]) <= args.max_tests)]
        else:
            runs = [(school, int(power), conditions, int(seed)) for school in schools
                    for power in args.powers.split(",") for conditions in args.conditions.split(",")
                    for seed in args.seeds.split(",")]
        # The longest runs first, so that the jobs end together.
        runs.sort(key=lambda r: -int(golden[key(dict(zip(GOLDEN_COLUMNS, r)))]["tests"]) if golden else 0)

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            if args.baseline:
                futures = [pool.submit(run_timed, args.bench, args.baseline, max(1, args.repeat), schools[s], s, p, c,
                                       seed, folder) for s, p, c, seed in runs]
            else:
                futures = [pool.submit(run_one, args.bench, schools[s], s, p, c, seed, folder)
                           for s, p, c, seed in runs]
            rows = [f.result() for f in futures]
    rows.sort(key=lambda r: (r["school"], int(r["power"]), r["conditions"], int(r["seed"])))

    if args.out:
        write_tsv(args.out, rows, columns)
    else:
        sys.stdout.write("\t".join(columns) + "\n")
        for row in rows:
            sys.stdout.write("\t".join(str(row[c]) for c in columns) + "\n")
    if args.baseline:
        timed = [row for row in rows if row["ms"] != "-" and row["baseline_ms"] != "-"]
        mine = sum(int(row["ms"]) for row in timed)
        theirs = sum(int(row["baseline_ms"]) for row in timed)
        print("sum ms %d, baseline %d, speedup %.2f" % (mine, theirs, theirs / max(mine, 1)))
    if args.record:
        write_tsv(args.record, rows, GOLDEN_COLUMNS)

    failed = [row for row in rows if row["valid"] != "yes"]
    for row in failed:
        print("not valid: %s" % "\t".join(str(row[c]) for c in columns), file=sys.stderr)
    differing = []
    for row in rows:
        expected = golden.get(key(row))
        if expected and any(str(row[c]) != expected[c] for c in COMPARED):
            differing.append((row, expected))
    for row, expected in differing:
        print("differs: %s power %s %s seed %s: %s, golden %s" % (
            row["school"], row["power"], row["conditions"], row["seed"],
            " ".join("%s=%s" % (c, row[c]) for c in COMPARED),
            " ".join("%s=%s" % (c, expected[c]) for c in COMPARED)), file=sys.stderr)
    if args.golden:
        print("%d passed, %d failed" % (len(rows) - len(differing) - len(failed), len(differing) + len(failed)))
    return 1 if failed or differing else 0


if __name__ == "__main__":
    sys.exit(main())
