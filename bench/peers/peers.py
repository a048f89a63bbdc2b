"""The recursive CTE in other engines, beside levelizer: DuckDB (npm @duckdb/node-api, whose
engine ships inside the package) and PostgreSQL (Debian's, a private cluster on loopback that
runs as "nobody" and is stopped on every way out). Each gets the source as the SQLite file
holds it (every value as text), loaded before its clock starts; only the INSERT ... SELECT is
timed. A sample of each one's output rows is compared with levelizer's, row for row.

Used by bench/run_benchmarks --peers; only the Python standard library is used.
"""

import csv
import glob
import io
import json
import os
import re
import shutil
import socket
import sqlite3
import subprocess
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def _quote_name(name):
    return '"' + name.replace('"', '""') + '"'


def _csv_field(value):
    # Unquoted empty: null; quoted: the text as it is, also when empty.
    return "" if value is None else '"' + str(value).replace('"', '""') + '"'


def export_source(sqlite_path, csv_path):
    """The source table as CSV with a header; the output table's column names."""
    with sqlite3.connect(f"file:{sqlite_path}?mode=ro", uri=True) as db:
        rows = db.execute('SELECT * FROM "Src"')
        names = [d[0] for d in rows.description]
        with open(csv_path, "w", newline="") as out:
            out.write(",".join(names) + "\n")
            for row in rows:
                out.write(",".join(_csv_field(v) for v in row) + "\n")
        columns = [r[1] for r in db.execute('PRAGMA table_info("Dst")')]
    os.chmod(csv_path, 0o644)
    return columns


def sample_rows(sqlite_path, count, codes=None):
    """Levelizer's output rows of every n-th key (about `count` of them), or of `codes`."""
    with sqlite3.connect(f"file:{sqlite_path}?mode=ro", uri=True) as db:
        if codes is None:
            total = db.execute('SELECT COUNT(*) FROM "Dst"').fetchone()[0]
            step = max(1, total // count)
            codes = [c for (i, (c,)) in enumerate(
                db.execute('SELECT "Code" FROM "Dst" ORDER BY "Code"')) if i % step == 0]
        wanted = set(codes)
        rows = [tuple(r) for r in db.execute('SELECT * FROM "Dst"') if r[0] in wanted]
    return codes, rows


def same_rows(mine, theirs):
    """Compares two lists of rows as multisets; a short text of what differs, or None."""
    a = sorted(tuple("" if v is None else str(v) for v in r) for r in mine)
    b = sorted(tuple("" if v is None else str(v) for v in r) for r in theirs)
    if a == b:
        return None
    only_mine = [r for r in a if r not in b][:2]
    only_theirs = [r for r in b if r not in a][:2]
    return f"{len(a)} against {len(b)} rows; only levelizer's: {only_mine}; " \
           f"only the peer's: {only_theirs}"


def _write_codes(codes, path):
    with open(path, "w") as out:
        for code in codes:
            out.write(code + "\n")
    os.chmod(path, 0o644)


def duckdb_available():
    return shutil.which("node") is not None and (HERE / "node_modules" / "@duckdb" /
                                                 "node-api").is_dir()


def duckdb_cte(source_csv, statement, columns, threads, codes, work):
    """Seconds, rows written and the sample rows of DuckDB's CTE."""
    statement_file = work / "duckdb.sql"
    statement_file.write_text(statement)
    codes_file = work / "sample.csv"
    _write_codes(codes, codes_file)
    done = subprocess.run(["node", str(HERE / "duckdb_cte.mjs"), str(source_csv),
                           str(statement_file), str(threads), str(codes_file), ",".join(columns)],
                          capture_output=True, text=True, cwd=HERE)
    if done.returncode != 0:
        raise RuntimeError(f"DuckDB failed: {done.stderr.strip()[-2000:]}")
    result = json.loads(done.stdout.strip().splitlines()[-1])
    return result["seconds"], result["rows"], [tuple(r) for r in result["sample"]]


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PrivatePostgres:
    """A PostgreSQL cluster of its own in a temporary folder, as "nobody", on loopback."""

    def __init__(self, work):
        found = sorted(glob.glob("/usr/lib/postgresql/*/bin/postgres"))
        if not found:
            raise RuntimeError("no PostgreSQL server (apt-get install postgresql)")
        self.bin = Path(found[-1]).parent
        self.folder = Path(tempfile.mkdtemp(prefix="levelizer-bench-pg-", dir=work))
        self.process = None
        self.port = _free_port()

    def _as_nobody(self, command, **kwargs):
        return subprocess.run(["runuser", "-u", "nobody", "--", *map(str, command)],
                              capture_output=True, text=True, **kwargs)

    def __enter__(self):
        try:
            shutil.chown(self.folder, "nobody")
            done = self._as_nobody([self.bin / "initdb", "-D", self.folder / "data", "-U",
                                    "bench", "--auth=trust", "-E", "UTF8", "--no-locale"])
            if done.returncode != 0:
                raise RuntimeError(f"initdb failed: {done.stderr}")
            # Generous memory for the joins, as a user tuning the server would give; durability
            # left at its defaults.
            self.process = subprocess.Popen(
                ["runuser", "-u", "nobody", "--", str(self.bin / "postgres"), "-D",
                 str(self.folder / "data"), "-p", str(self.port), "-k", str(self.folder),
                 "-c", "listen_addresses=127.0.0.1", "-c", "shared_buffers=1GB",
                 "-c", "work_mem=512MB", "-c", "max_parallel_workers_per_gather=4"],
                stdout=subprocess.DEVNULL, stderr=open(self.folder / "server.log", "w"))
            deadline = time.monotonic() + 60
            while self.psql("SELECT 1").returncode != 0:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("the PostgreSQL server did not start: " +
                                       (self.folder / "server.log").read_text(errors="replace"))
                time.sleep(0.2)
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def psql(self, script, stdin=None):
        return self._as_nobody([self.bin / "psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                                "127.0.0.1", "-p", self.port, "-U", "bench", "-d", "postgres",
                                "-c" if stdin is None else "-f", script if stdin is None else "-"],
                               input=stdin)

    def run(self, script):
        done = self._as_nobody([self.bin / "psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                                "127.0.0.1", "-p", self.port, "-U", "bench", "-d", "postgres",
                                "-f", "-"], input=script)
        if done.returncode != 0:
            raise RuntimeError(f"psql failed: {done.stderr.strip()[-2000:]}")
        return done.stdout

    def cte(self, source_csv, statement, columns, codes):
        """Seconds, rows written and the sample rows of PostgreSQL's CTE."""
        with open(source_csv) as f:
            header = f.readline().strip().split(",")
        text = lambda names: ", ".join(f"{n} TEXT" for n in names)
        codes_list = ", ".join("'" + c.replace("'", "''") + "'" for c in codes)
        out = self.run(
            'DROP TABLE IF EXISTS "Src", "Dst";\n'
            f'CREATE TABLE "Src" ({text(_quote_name(h) for h in header)});\n'
            f'CREATE TABLE "Dst" ({text(_quote_name(c) for c in columns)});\n'
            f"\\copy \"Src\" FROM '{source_csv}' WITH (FORMAT csv, HEADER true)\n"
            'ANALYZE "Src";\n'
            "\\timing on\n" + statement + ";\n\\timing off\n"
            "\\pset tuples_only on\n\\pset format unaligned\n"
            'SELECT COUNT(*) FROM "Dst";\n'
            f'COPY (SELECT * FROM "Dst" WHERE "Code" IN ({codes_list})) TO STDOUT '
            "WITH (FORMAT csv);\n")
        millis = float(re.search(r"^Time: ([0-9.]+) ms", out, re.M).group(1))
        after = out[out.index("Time:"):].split("\n", 1)[1]
        count_line, _, sample_text = after.partition("\n")
        count = int(count_line.strip())
        rows = [tuple(r) for r in csv.reader(io.StringIO(sample_text)) if r]
        return millis / 1000, count, rows
