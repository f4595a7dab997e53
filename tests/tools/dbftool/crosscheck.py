#!/usr/bin/python3
"""Writes tables with dbftool and reads them back with independent readers:
Python dbfread, Python dbf and Perl XBase (which also walks the CDX tags).
Usage: crosscheck.py PATH-TO-DBFTOOL. Exit 0 when every reader agrees."""

import datetime
import decimal
import json
import os
import shutil
import subprocess
import sys
import tempfile

DBFTOOL = sys.argv[1]
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def tool(*args, stdin=None):
    r = subprocess.run([DBFTOOL, *args], input=stdin, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"dbftool {' '.join(args)} failed ({r.returncode}): {r.stderr}")
    return r.stdout


ROWS = [
    {"BANKNO": 3, "NAME": "Café €uro", "AMOUNT": "-1234.56", "OPENED": "2024-02-29", "ACTIVE": True,
     "NOTES": "first memo\r\nwith two lines", "QTY": 7, "PRICE": "12.3400", "RATIO": "0.25",
     "STAMP": "2023-12-31T23:59:58"},
    {"BANKNO": 1, "NAME": "Savings", "AMOUNT": "0.00", "OPENED": None, "ACTIVE": False,
     "NOTES": "", "QTY": -2, "PRICE": "-0.5000", "RATIO": "1e3", "STAMP": None},
    {"BANKNO": 2, "NAME": "Ünïcode Ltd", "AMOUNT": "99999.99", "OPENED": "1999-01-01", "ACTIVE": True,
     "NOTES": "x" * 3000, "QTY": 0, "PRICE": "100.0000", "RATIO": "-3.5", "STAMP": "2000-01-01T00:00:00"},
]

work = tempfile.mkdtemp(prefix="crosscheck-")
try:
    path = os.path.join(work, "cross.dbf")
    tool("create", path, "--field", "bankno:N:5:0", "--field", "name:C:20", "--field", "amount:N:10:2",
         "--field", "opened:D", "--field", "active:L", "--field", "notes:M", "--field", "qty:I",
         "--field", "price:Y", "--field", "ratio:B:8:2", "--field", "stamp:T",
         "--tag", "bankno:bankno", "--tag", "name:UPPER(name)")
    lines = []
    for r in ROWS:
        # Numbers go as JSON numbers (their exact text), not as strings.
        text = json.dumps(r, ensure_ascii=False)
        for k in ("AMOUNT", "PRICE", "RATIO"):
            text = text.replace(f'"{k}": "{r[k]}"', f'"{k}": {r[k]}')
        lines.append(text)
    tool("append", path, stdin="\n".join(lines) + "\n")

    def want_date(s):
        return None if s is None else datetime.date.fromisoformat(s)

    # --- dbfread
    import dbfread
    table = dbfread.DBF(path, encoding="cp1252", char_decode_errors="strict")
    recs = list(table)
    check("dbfread count", len(recs), len(ROWS))
    for i, (got, r) in enumerate(zip(recs, ROWS)):
        check(f"dbfread {i} BANKNO", got["BANKNO"], r["BANKNO"])
        check(f"dbfread {i} NAME", got["NAME"], r["NAME"])
        check(f"dbfread {i} AMOUNT", decimal.Decimal(str(got["AMOUNT"])), decimal.Decimal(r["AMOUNT"]))
        check(f"dbfread {i} OPENED", got["OPENED"], want_date(r["OPENED"]))
        check(f"dbfread {i} ACTIVE", got["ACTIVE"], r["ACTIVE"])
        check(f"dbfread {i} NOTES", got["NOTES"] or "", r["NOTES"])
        check(f"dbfread {i} QTY", got["QTY"], r["QTY"])
        check(f"dbfread {i} PRICE", decimal.Decimal(str(got["PRICE"])), decimal.Decimal(r["PRICE"]))
        check(f"dbfread {i} RATIO", got["RATIO"], float(r["RATIO"]))
        want_stamp = None if r["STAMP"] is None else datetime.datetime.fromisoformat(r["STAMP"])
        check(f"dbfread {i} STAMP", got["STAMP"], want_stamp)

    # --- python dbf
    import dbf
    t = dbf.Table(path, codepage="cp1252")
    t.open(dbf.READ_ONLY)
    check("dbf count", len(t), len(ROWS))
    for i, (got, r) in enumerate(zip(t, ROWS)):
        check(f"dbf {i} BANKNO", int(got.bankno), r["BANKNO"])
        check(f"dbf {i} NAME", got.name.rstrip(), r["NAME"])
        check(f"dbf {i} AMOUNT", decimal.Decimal(str(got.amount)).quantize(decimal.Decimal("0.01")),
              decimal.Decimal(r["AMOUNT"]))
        check(f"dbf {i} ACTIVE", bool(got.active), r["ACTIVE"])
        check(f"dbf {i} NOTES", (got.notes or "").rstrip(), r["NOTES"])
        check(f"dbf {i} QTY", int(got.qty), r["QTY"])
    t.close()

    # --- Perl XBase, records and the CDX tags
    perl = r'''
use strict; use XBase; use XBase::Index;
my $t = new XBase(name => $ARGV[0]) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($del, $bankno, $name, $amount, $opened, $active) = $t->get_record($i, qw(BANKNO NAME AMOUNT OPENED ACTIVE));
    $name =~ s/\s+$//;
    print join("|", "rec", $del, $bankno, $amount, $opened // "", $active // ""), "\n";
}
for my $spec (["BANKNO", "N"], ["NAME", "C"]) {
    my ($tag, $type) = @$spec;
    my $idx = new XBase::Index($ARGV[1], tag => $tag, type => $type) or die XBase::Index->errstr;
    $idx->prepare_select;
    my @order;
    while (my @k = $idx->fetch) { push @order, $k[1]; }
    print join("|", "tag", $tag, @order), "\n";
}
'''
    cdx = os.path.join(work, "cross.cdx")
    r = subprocess.run(["perl", "-e", perl, path, cdx], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append("perl XBase failed: " + r.stderr.strip())
    else:
        out = r.stdout.splitlines()
        recs = [l.split("|") for l in out if l.startswith("rec|")]
        check("xbase count", len(recs), len(ROWS))
        for i, (got, row) in enumerate(zip(recs, ROWS)):
            check(f"xbase {i} deleted", got[1], "0")
            check(f"xbase {i} BANKNO", int(got[2]), row["BANKNO"])
            check(f"xbase {i} AMOUNT", decimal.Decimal(got[3]), decimal.Decimal(row["AMOUNT"]))
            check(f"xbase {i} OPENED", got[4], (row["OPENED"] or "").replace("-", ""))
        tags = {l.split("|")[1]: [int(x) for x in l.split("|")[2:]] for l in out if l.startswith("tag|")}
        # bankno order: records 2 (1), 3 (2), 1 (3); name order by UPPER(name).
        check("xbase tag BANKNO", tags.get("BANKNO"), [2, 3, 1])
        check("xbase tag NAME", tags.get("NAME"), [1, 2, 3])
    check("dbftool verify", subprocess.run([DBFTOOL, "verify", path], capture_output=True).returncode, 0)
finally:
    shutil.rmtree(work)

for f in failures:
    print("FAIL", f)
print("crosscheck:", "ok" if not failures else f"{len(failures)} problem(s)")
sys.exit(1 if failures else 0)
