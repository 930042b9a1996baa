#!/usr/bin/env python3
"""Runs the committed query set (bench/queries.txt) on Zelmar, on a Xapian index
and on a SWORD module built from the same verses, and writes the comparison table.

Called by run.sh, which builds the programs and the database first:
  compare.py --build BUILD --data DATA --queries QUERIES --out DIR [--repeats N]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

# Book index (the 77 books of Zelmar, in order) -> OSIS name in SWORD's Synodal
# versification, which keeps the same order.
OSIS = ("Gen Exod Lev Num Deut Josh Judg Ruth 1Sam 2Sam 1Kgs 2Kgs 1Chr 2Chr Ezra Neh 1Esd Tob Jdt Esth Job "
        "Ps Prov Eccl Song Wis Sir Isa Jer Lam EpJer Bar Ezek Dan Hos Joel Amos Obad Jonah Mic Nah Hab Zeph "
        "Hag Zech Mal 1Macc 2Macc 3Macc 2Esd Matt Mark Luke John Acts Jas 1Pet 2Pet 1John 2John 3John Jude "
        "Rom 1Cor 2Cor Gal Eph Phil Col 1Thess 2Thess 1Tim 2Tim Titus Phlm Heb Rev").split()
assert len(OSIS) == 77
SECOND_CHRONICLES = 13
SIRACH = 26
LETTERS = "абвгдежзиклмнопрстуфхцчшщъыьэю"
MODULE = "ZelmarSynodal"

# ---------------------------------------------------------------------------
# The query language of Zelmar, parsed as the engine parses it, and written
# again in each peer's syntax where the peer can say the same thing.

TOKEN = re.compile(r"\s*(?:(?P<word>[^\W\d_](?:[\w-]*[^\W\d_])?)|(?P<dist>/(?:\(\s*-?\d+\s+-?\d+\s*\)|[+-]?\d+))"
                   r"|(?P<op>[()|&~]))")


def tokens(text):
    pos, out = 0, []
    text = text.strip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise ValueError("cannot read %r at %d" % (text, pos))
        pos = m.end()
        kind = m.lastgroup
        out.append((kind, m.group(kind)))
    return out


def distance(text):
    body = text[1:]
    if body.startswith("("):
        a, b = body.strip("()").split()
        return int(a), int(b)
    n = int(body)
    if body.startswith("+"):
        return n, n
    if body.startswith("-"):
        return n, n
    return -n, n


class Parser:
    def __init__(self, text):
        self.t = tokens(text)
        self.i = 0

    def peek(self):
        return self.t[self.i] if self.i < len(self.t) else (None, None)

    def take(self):
        tok = self.peek()
        self.i += 1
        return tok

    def expr(self):
        left = self.term()
        if self.peek() == ("op", "|"):
            self.take()
            if self.peek()[0] == "dist":
                self.take()
            return ("or", left, self.expr())
        return left

    def term(self):
        left = self.factor()
        kind, value = self.peek()
        op = None
        if (kind, value) in (("op", "&"), ("op", "~")):
            op = "not" if value == "~" else "and"
            self.take()
        elif kind in ("word", "dist") or (kind, value) == ("op", "("):
            op = "and"
        if op is None:
            return left
        dist = None
        if self.peek()[0] == "dist":
            dist = distance(self.take()[1])
        return (op, left, self.term(), dist)

    def factor(self):
        kind, value = self.take()
        if (kind, value) == ("op", "("):
            inner = self.expr()
            if self.take() != ("op", ")"):
                raise ValueError("missing )")
            return inner
        if kind == "word":
            return ("word", value)
        raise ValueError("expected a word, got %r" % (value,))


def parse(text):
    p = Parser(text)
    tree = p.expr()
    if p.i != len(p.t):
        raise ValueError("left over: %r" % (p.t[p.i:],))
    return tree


def exact(word):
    """A word typed in capitals: Zelmar finds only that form."""
    return len(word) > 1 and word.upper() == word


class Unsaid(Exception):
    """The peer's query language cannot say this."""


def to_xapian(node):
    kind = node[0]
    if kind == "word":
        w = node[1]
        if exact(w):
            return w.capitalize()  # STEM_SOME leaves capitalised words unstemmed
        return w.lower()
    if kind == "or":
        return "(%s OR %s)" % (to_xapian(node[1]), to_xapian(node[2]))
    left, right, dist = node[1], node[2], node[3]
    if kind == "not":
        if dist is not None:
            raise Unsaid("not-near within a distance")
        return "(%s AND NOT %s)" % (to_xapian(left), to_xapian(right))
    if dist is None:
        return "(%s AND %s)" % (to_xapian(left), to_xapian(right))
    if left[0] != "word" or right[0] != "word" or "-" in left[1] + right[1]:
        raise Unsaid("a distance between groups")
    a, b = to_xapian(left), to_xapian(right)
    lo, hi = dist
    if (lo, hi) == (1, 1):
        return '"%s %s"' % (a, b)
    if (lo, hi) == (-1, -1):
        return '"%s %s"' % (b, a)
    if lo >= 1:
        return "%s ADJ/%d %s" % (a, hi, b)
    if hi <= -1:
        return "%s ADJ/%d %s" % (b, -lo, a)
    return "%s NEAR/%d %s" % (a, max(-lo, hi), b)


def to_lucene(node):
    """SWORD's search index (CLucene): exact word forms only, no morphology."""
    kind = node[0]
    if kind == "word":
        w = node[1].lower()
        return '"%s"' % w.replace("-", " ") if "-" in w else w
    if kind == "or":
        return "(%s OR %s)" % (to_lucene(node[1]), to_lucene(node[2]))
    left, right, dist = node[1], node[2], node[3]
    if kind == "not":
        if dist is not None:
            raise Unsaid("not-near within a distance")
        return "(+%s -%s)" % (to_lucene(left), to_lucene(right))
    if dist is None:
        return "(+%s +%s)" % (to_lucene(left), to_lucene(right))
    if left[0] != "word" or right[0] != "word" or "-" in left[1] + right[1]:
        raise Unsaid("a distance between groups")
    a, b = left[1].lower(), right[1].lower()
    lo, hi = dist
    if (lo, hi) == (1, 1):
        return '"%s %s"' % (a, b)
    if (lo, hi) == (-1, -1):
        return '"%s %s"' % (b, a)
    return '"%s %s"~%d' % (a, b, max(abs(lo), abs(hi)))


def uses_morphology(node):
    if node[0] == "word":
        return not exact(node[1])
    return any(uses_morphology(n) for n in node[1:3])


# ---------------------------------------------------------------------------


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def timed(cmd, env=None):
    """Wall time (s), peak resident memory (KiB) and output of one whole process.
    The peak comes from GNU time, a small parent: a child forked from this
    interpreter would report the interpreter's own pages as its peak."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + cmd, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=env)
        elapsed = time.perf_counter() - start
        peak = int(report.read().strip().splitlines()[-1])
    return elapsed, peak, proc.stdout


def dir_size(path, skip=()):
    total = 0
    for root, dirs, files in os.walk(path):
        dirs[:] = [d for d in dirs if d not in skip]
        for f in files:
            total += os.path.getsize(os.path.join(root, f))
    return total


def read_verses(path):
    verses = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            book, chapter, verse, letter, text = line.rstrip("\n").split("\t", 4)
            verses.append((int(book), int(chapter), int(verse), letter, text))
    return verses


def build_sword(verses, out, log):
    """An IMP file of the verses under SWORD keys, then imp2vs and mkfastmod."""
    root = os.path.join(out, "sword")
    shutil.rmtree(root, ignore_errors=True)
    data = os.path.join(root, "modules", "texts", "rawtext", MODULE.lower())
    os.makedirs(data)
    os.makedirs(os.path.join(root, "mods.d"))
    entries = {}
    order = []
    for book, chapter, verse, letter, text in verses:
        if book == SECOND_CHRONICLES and letter:
            key = "PrMan 1:%d" % (LETTERS.index(letter) + 1)  # the prayer, as SWORD keeps it
        elif book == SIRACH and chapter == 0:
            key = "Sir 1:0"  # the prologue, as the introduction of chapter 1
        else:
            key = "%s %d:%d" % (OSIS[book], chapter, verse)
        if key not in entries:
            order.append(key)
            entries[key] = text
        else:
            entries[key] += " " + text
    imp = os.path.join(out, "verses.imp")
    with open(imp, "w", encoding="utf-8") as f:
        for key in order:
            f.write("$$$%s\n%s\n" % (key, entries[key]))
    with open(os.path.join(root, "mods.d", MODULE.lower() + ".conf"), "w") as f:
        f.write("[%s]\nDataPath=./modules/texts/rawtext/%s/\nModDrv=RawText\nEncoding=UTF-8\nLang=ru\n"
                "Versification=Synodal\nDescription=Synodal text of the comparison\n" % (MODULE, MODULE.lower()))
    run(["imp2vs", imp, "-v", "Synodal", "-o", data], stdout=log, stderr=log)
    env = dict(os.environ, SWORD_PATH=root)
    run(["mkfastmod", MODULE], env=env, stdout=log, stderr=log)
    return root, len(order)


def percentile(values, p):
    values = sorted(values)
    k = min(len(values) - 1, max(0, int(round(p / 100.0 * len(values) + 0.5)) - 1))
    return values[k]


def searcher_run(cmd, queries, out, name, repeats, env=None):
    """Runs a searcher over its query file; {id: (count, [microseconds], first run)} and peak KiB."""
    qfile = os.path.join(out, name + ".queries")
    with open(qfile, "w", encoding="utf-8") as f:
        for qid, text in queries:
            f.write("%s\t%s\n" % (qid, text))
    _, rss, stdout = timed(cmd + [qfile, str(repeats)], env=env)
    results = {}
    for line in stdout.decode("utf-8").splitlines():
        qid, count, first, times = line.split("\t")
        results[qid] = (int(count), [float(t) for t in times.split(",") if t], float(first))
    return results, rss


def fmt_us(us):
    if us >= 1000:
        return "%.1f ms" % (us / 1000)
    return "%.0f µs" % us


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--queries", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--repeats", type=int, default=20)
    ap.add_argument("--cold-runs", type=int, default=10)
    ap.add_argument("--readme", help="a file whose block between the comparison markers is replaced by the tables")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    log = open(os.path.join(args.out, "build.log"), "w")
    tools = os.path.join(args.build, "bench", "compare")
    cli = os.path.join(args.build, "cli", "zelmar-cli")

    # The verses all three index.
    verses_tsv = os.path.join(args.out, "verses.tsv")
    with open(verses_tsv, "w") as f:
        run([os.path.join(tools, "zelmar-compare-dump"), args.data], stdout=f)
    verses = read_verses(verses_tsv)

    xapian_db = os.path.join(args.out, "xapian")
    shutil.rmtree(xapian_db, ignore_errors=True)
    start = time.perf_counter()
    run([os.path.join(tools, "xapian-compare"), "index", verses_tsv, xapian_db], stdout=log, stderr=log)
    xapian_build = time.perf_counter() - start
    start = time.perf_counter()
    sword_root, sword_entries = build_sword(verses, args.out, log)
    sword_build = time.perf_counter() - start
    sword_env = dict(os.environ, SWORD_PATH=sword_root)

    # The query set, and each peer's form of every query.
    queries = []
    with open(args.queries, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cls, books, text = line.rstrip("\n").split("\t")
            queries.append((cls, books, text))
    book_lists = {}
    rows = []  # (id, class, zelmar text, xapian text or reason, sword text or reason, morphology)
    for n, (cls, books, text) in enumerate(queries):
        qid = "q%02d" % n
        tree = parse(text)
        if books != "-" and books not in book_lists:
            out = subprocess.run([os.path.join(tools, "zelmar-compare-dump"), "--books", books],
                                 check=True, capture_output=True, text=True).stdout
            book_lists[books] = [int(b) for b in out.split()]
        try:
            x = to_xapian(tree)
            if books != "-":
                x = "(%s) %s" % (x, " ".join("book:%d" % b for b in book_lists[books]))
        except Unsaid as e:
            x = Unsaid(str(e))
        try:
            s = to_lucene(tree)
            scope = ""
            if books != "-":
                scope = "|" + ";".join(OSIS[b] for b in book_lists[books])
            s = "lucene%s:%s" % (scope, s)
        except Unsaid as e:
            s = Unsaid(str(e))
        rows.append((qid, cls, text, x, s, uses_morphology(tree), books))

    # Zelmar's searcher takes the book limit as part of its query line: BOOKS<TAB>QUERY.
    zq = [(r[0], "%s\t%s" % (r[6], r[2])) for r in rows]
    zelmar, zelmar_rss = searcher_run([os.path.join(tools, "zelmar-compare"), "search", args.data], zq,
                                      args.out, "zelmar", args.repeats)
    xq = [(r[0], r[3]) for r in rows if not isinstance(r[3], Unsaid)]
    xapian, xapian_rss = searcher_run([os.path.join(tools, "xapian-compare"), "search", xapian_db], xq, args.out,
                                      "xapian", args.repeats)
    sq = [(r[0], r[4]) for r in rows if not isinstance(r[4], Unsaid)]
    sword, sword_rss = searcher_run([os.path.join(tools, "sword-compare"), "search", MODULE], sq, args.out, "sword",
                                    args.repeats, env=sword_env)

    # Whole-process time of one search from a fresh start (page cache warm), and
    # the peak memory of that process: the programs a user runs.
    # The runs of the three alternate, so that a change in the machine's load
    # falls on all of them alike.
    cold_queries = ["свет тьма", "сын /+1 человеческий", "и", "мелхиседек"]
    cold = {}  # query -> name -> (median seconds, median peak KiB)
    for cold_query in cold_queries:
        commands = (
            ("Zelmar", [cli, "--data", args.data, "search", "--refs", cold_query], None),
            ("Xapian", [os.path.join(tools, "xapian-compare"), "once", xapian_db, to_xapian(parse(cold_query))],
             None),
            ("SWORD", ["diatheke", "-b", MODULE, "-s", "lucene", "-k", to_lucene(parse(cold_query))], sword_env))
        samples = {name: ([], []) for name, _, _ in commands}
        for _ in range(args.cold_runs):
            for name, cmd, env in commands:
                t, rss, _ = timed(cmd, env=env)
                samples[name][0].append(t)
                samples[name][1].append(rss)
        cold[cold_query] = {name: (statistics.median(t), statistics.median(m)) for name, (t, m) in samples.items()}

    sizes = {
        "Zelmar": dir_size(args.data, skip=("DATA",)),
        "Xapian": dir_size(xapian_db),
        "SWORD": dir_size(sword_root),
    }

    # Per class: median and 99th percentile over every run of its queries.
    classes = []
    for r in rows:
        if r[1] not in classes:
            classes.append(r[1])
    lines = []
    lines.append("| class | queries | Zelmar median / p99 | Xapian median / p99 | Zelmar ÷ Xapian median / p99 "
                 "| first run: Zelmar / Xapian (median) | SWORD median / p99 | Zelmar ÷ SWORD (median) |")
    lines.append("|---|---|---|---|---|---|---|---|")
    notes = []
    detail = []
    for cls in classes:
        mine = [r for r in rows if r[1] == cls]
        cells = {"Zelmar": [], "Xapian": [], "SWORD": []}
        firsts = {"Zelmar": [], "Xapian": []}
        for r in mine:
            cells["Zelmar"] += zelmar[r[0]][1]
            firsts["Zelmar"].append(zelmar[r[0]][2])
            if r[0] in xapian:
                cells["Xapian"] += xapian[r[0]][1]
                firsts["Xapian"].append(xapian[r[0]][2])
            if r[0] in sword:
                cells["SWORD"] += sword[r[0]][1]
            detail.append("| %s | `%s` | %s | %s | %s |" % (
                cls, r[2], zelmar[r[0]][0],
                xapian[r[0]][0] if r[0] in xapian else "cannot express: %s" % r[3],
                sword[r[0]][0] if r[0] in sword else "cannot express: %s" % r[4]))

        def cell(name):
            v = cells[name]
            if not v:
                return "—", None, None
            return ("%s / %s" % (fmt_us(statistics.median(v)), fmt_us(percentile(v, 99))), statistics.median(v),
                    percentile(v, 99))

        # Against Xapian only the queries it can express, so that both sides
        # measure the same work.
        expressed = [r for r in mine if r[0] in xapian]
        zx = [t for r in expressed for t in zelmar[r[0]][1]]
        z, zm, _ = cell("Zelmar")
        x, xm, xp = cell("Xapian")
        s, sm, _ = cell("SWORD")
        nx = len(expressed)
        ns = sum(1 for r in mine if r[0] in sword)
        ratio = "—"
        if xm and zx:
            ratio = "%.2f / %.2f" % (statistics.median(zx) / xm, percentile(zx, 99) / xp)
        first = "%s / %s" % (fmt_us(statistics.median(firsts["Zelmar"])),
                             fmt_us(statistics.median(firsts["Xapian"])) if firsts["Xapian"] else "—")
        lines.append("| %s | %d | %s | %s%s | %s | %s | %s%s | %s |" % (
            cls, len(mine), z, x, "" if nx == len(mine) else " (%d of %d)" % (nx, len(mine)), ratio, first,
            s, "" if ns == len(mine) else " (%d of %d)" % (ns, len(mine)), "%.2f" % (zm / sm) if sm else "—"))
    lines.append("")
    lines.append("| whole program | Zelmar | Xapian | SWORD | Zelmar ÷ Xapian | Zelmar ÷ SWORD |")
    lines.append("|---|---|---|---|---|---|")
    for cold_query in cold_queries:
        c = cold[cold_query]
        lines.append("| one search from a fresh start (`%s`), median of %d | %s | %s | %s | %.2f | %.2f |" % (
            cold_query, args.cold_runs, fmt_us(c["Zelmar"][0] * 1e6), fmt_us(c["Xapian"][0] * 1e6),
            fmt_us(c["SWORD"][0] * 1e6), c["Zelmar"][0] / c["Xapian"][0], c["Zelmar"][0] / c["SWORD"][0]))
        lines.append("| peak memory of that process (median) | %.1f MiB | %.1f MiB | %.1f MiB | %.2f | %.2f |" % (
            c["Zelmar"][1] / 1024, c["Xapian"][1] / 1024, c["SWORD"][1] / 1024,
            c["Zelmar"][1] / c["Xapian"][1], c["Zelmar"][1] / c["SWORD"][1]))
    lines.append("| peak memory over the whole query set | %.1f MiB | %.1f MiB | %.1f MiB | %.2f | %.2f |" % (
        zelmar_rss / 1024, xapian_rss / 1024, sword_rss / 1024, zelmar_rss / xapian_rss, zelmar_rss / sword_rss))
    lines.append("| index on disk (text included) | %.1f MiB | %.1f MiB | %.1f MiB | %.2f | %.2f |" % (
        sizes["Zelmar"] / 2**20, sizes["Xapian"] / 2**20, sizes["SWORD"] / 2**20,
        sizes["Zelmar"] / sizes["Xapian"], sizes["Zelmar"] / sizes["SWORD"]))
    header = ("Measured %s on %s (%d cores, load average %s at the end), %d verses; %d runs per query after "
              "a first run (reported apart), in-process; Xapian index built in %.1f s, SWORD module (%d entries) "
              "and its search index in %.1f s." % (
                  time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), machine(), os.cpu_count(), load_average(),
                  len(verses), args.repeats, xapian_build, sword_entries, sword_build))
    text = "\n".join([header, ""] + lines + ["", "Verses found per query:", "",
                                              "| class | query | Zelmar | Xapian | SWORD |", "|---|---|---|---|---|"]
                     + detail) + "\n"
    with open(os.path.join(args.out, "results.md"), "w") as f:
        f.write(text)
    print(text)
    if args.readme:
        replace_block(args.readme, "\n".join([header, ""] + lines))


BEGIN = "<!-- comparison: written by bench/compare/run.sh --readme -->"
END = "<!-- end of comparison -->"


def replace_block(path, block):
    """Puts block between the markers of path (which must hold both)."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        raise SystemExit("%s: no comparison markers" % path)
    text = text[:start + len(BEGIN)] + "\n" + block + "\n" + text[end:]
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def load_average():
    try:
        return "%.1f" % os.getloadavg()[0]
    except OSError:
        return "unknown"


def machine():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


if __name__ == "__main__":
    main()
