#!/usr/bin/env python3
"""Whole-process time and peak memory of Kelvrik beside the tools that only read the same files.

For OFX files of 10,000 and 100,000 generated transactions it runs `kelvrik IN OUT.iif` and
`ofxdump IN`; for every PDF of the corpus and a generated 200-page statement it runs
`kelvrik --pdf-engine E IN OUT.iif` beside the engine's own text extraction
(`pdftotext -bbox-layout` for Poppler, `mutool draw -F stext` for MuPDF). Each command runs
--runs times, alternating with its partner; the table shows medians and Kelvrik's ratio.

Run by hand from the repository:
    bench/compare_tools.py --kelvrik build/bench/src/app/kelvrik
Needs GNU time (/usr/bin/time), ofxdump (Debian package ofx), pdftotext (poppler-utils) and
mutool (mupdf-tools); a tool that is missing leaves its column empty.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEFAULT_CORPUS = HERE.parent.parent / "shared" / "corpus" / "pdf"
SLOW_SECONDS = 30


# --------------------------------------------------------------------------------------------
# Generated inputs
# --------------------------------------------------------------------------------------------

OFX_HEADER = """OFXHEADER:100
DATA:OFXSGML
VERSION:102
SECURITY:NONE
ENCODING:USASCII

<OFX>
<SIGNONMSGSRSV1>
<SONRS>
<STATUS>
<CODE>0
<SEVERITY>INFO
</STATUS>
<DTSERVER>20241231120000
<LANGUAGE>ENG
</SONRS>
</SIGNONMSGSRSV1>
<BANKMSGSRSV1>
<STMTTRNRS>
<TRNUID>1
<STATUS>
<CODE>0
<SEVERITY>INFO
</STATUS>
<STMTRS>
<CURDEF>USD
<BANKACCTFROM>
<BANKID>123456789
<ACCTID>000111222333
<ACCTTYPE>CHECKING
</BANKACCTFROM>
<BANKTRANLIST>
<DTSTART>20240101
<DTEND>20241231
"""

OFX_FOOTER = """</BANKTRANLIST>
<LEDGERBAL>
<BALAMT>12345.67
<DTASOF>20241231
</LEDGERBAL>
</STMTRS>
</STMTTRNRS>
</BANKMSGSRSV1>
</OFX>
"""


def ofx_sgml(transactions):
    """An SGML bank statement, leaf elements left unclosed, as banks hand them out."""
    parts = [OFX_HEADER]
    for i in range(transactions):
        month = 1 + i * 12 // transactions
        day = 1 + i % 28
        credit = i % 3 == 0
        parts.append(
            "<STMTTRN>\n"
            f"<TRNTYPE>{'CREDIT' if credit else 'DEBIT'}\n"
            f"<DTPOSTED>2024{month:02d}{day:02d}120000.000[-5:EST]\n"
            f"<DTUSER>2024{month:02d}{day:02d}\n"
            f"<TRNAMT>{'' if credit else '-'}{i % 997}.{i % 100:02d}\n"
            f"<FITID>2024{i:010d}\n"
            f"<NAME>MERCHANT &amp; SONS {i % 50}\n"
            f"<MEMO>CARD PURCHASE REF {i}\n"
            "</STMTTRN>\n")
    parts.append(OFX_FOOTER)
    return "".join(parts).replace("\n", "\r\n").encode("ascii")


def pdf_text(x, y, text, size=10):
    escaped = text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return f"BT /F1 {size} Tf {x} {y} Td ({escaped}) Tj ET\n"


def statement_pdf(pages, rows_per_page=40):
    """A bank statement: a period and opening balance, then dated rows with amounts and a
    running balance under a column header on every page, a closing balance at the end."""
    months = ["January", "February", "March", "April", "May", "June", "July", "August",
              "September", "October", "November", "December"]
    total_rows = pages * rows_per_page
    balance = 100000.00
    contents = []
    row = 0
    for page in range(pages):
        c = pdf_text(72, 760, "Statement of Account", 14)
        c += pdf_text(72, 742, "Statement Period: January 1, 2024 to December 31, 2024")
        c += pdf_text(460, 742, f"Page {page + 1} of {pages}")
        if page == 0:
            c += pdf_text(72, 724, "Opening Balance")
            c += pdf_text(480, 724, f"{balance:,.2f}")
        c += pdf_text(72, 700, "Date") + pdf_text(140, 700, "Description")
        c += pdf_text(380, 700, "Withdrawals") + pdf_text(450, 700, "Deposits")
        c += pdf_text(520, 700, "Balance")
        for i in range(rows_per_page):
            y = 682 - i * 15
            day_of_year = row * 365 // total_rows
            month = min(11, day_of_year // 31)
            day = 1 + day_of_year % 28
            c += pdf_text(72, y, f"{months[month][:3]} {day:02d}")
            c += pdf_text(140, y, f"CARD PURCHASE CORNER MARKET {1000 + row}")
            amount = (row % 900) + 0.25
            if row % 5 == 0:
                balance += amount
                c += pdf_text(450, y, f"{amount:,.2f}")
            else:
                balance -= amount
                c += pdf_text(380, y, f"{amount:,.2f}")
            c += pdf_text(520, y, f"{balance:,.2f}")
            row += 1
        if page == pages - 1:
            c += pdf_text(72, 682 - rows_per_page * 15 - 10, "Closing Balance")
            c += pdf_text(520, 682 - rows_per_page * 15 - 10, f"{balance:,.2f}")
        contents.append(c.encode("latin-1"))

    objects = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    kids = " ".join(f"{4 + 2 * i} 0 R" for i in range(pages))
    objects.append(f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>".encode())
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                   b"/Encoding /WinAnsiEncoding >>")
    for i, content in enumerate(contents):
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       f"/Resources << /Font << /F1 3 0 R >> >> /Contents {5 + 2 * i} 0 R >>"
                       .encode())
        objects.append(f"<< /Length {len(content)} >>\nstream\n".encode() + content +
                       b"\nendstream")
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n"
            .encode())
    return bytes(out)


# --------------------------------------------------------------------------------------------
# Measuring
# --------------------------------------------------------------------------------------------

def measure(command, env):
    """Wall seconds, peak resident MiB and CPU seconds (user and system) of one run of the
    command. Each run starts with no conversion history, as a file's first conversion does. GNU
    time reports the peak: a child forked from this script would count the script's own memory
    too."""
    shutil.rmtree(env["XDG_DATA_HOME"], ignore_errors=True)
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as peak:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-q", "-f", "%M %U %S", "-o", peak.name] + command,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        seconds = time.perf_counter() - start
        report = peak.read().split()
    # A status tells how the input read (a statement that does not balance, say); only a crash
    # spoils the figure.
    if process.returncode < 0 or process.returncode >= 128 or len(report) < 3:
        raise RuntimeError(f"failed ({process.returncode}): {' '.join(command)}")
    kilobytes, user, system = report[-3:]
    return seconds, int(kilobytes) / 1024, float(user) + float(system)


def medians(commands, runs, env):
    """Each command's median time and memory, the commands run in turn so that both see the
    same moment of the machine."""
    samples = [[] for _ in commands]
    for _ in range(runs):
        for index, command in enumerate(commands):
            # A command that takes minutes (ofxdump on 100,000 rows) is timed once.
            if command and not (samples[index] and samples[index][0][0] > SLOW_SECONDS):
                samples[index].append(measure(command, env))
    return [tuple(statistics.median(s[i] for s in got) for i in range(3)) if got else None
            for got in samples]


def row(name, size, ours, theirs, tool):
    cells = [name, f"{size / 1e6:.2f}", f"{ours[0]:.3f}", f"{ours[2]:.3f}", f"{ours[1]:.0f}"]
    if theirs:
        cells += [tool, f"{theirs[0]:.3f}", f"{theirs[1]:.0f}", f"{ours[0] / theirs[0]:.2f}",
                  f"{ours[2] / max(theirs[2], 0.001):.2f}"]
    else:
        cells += [tool, "-", "-", "-", "-"]
    cells.append(f"{size / 1e6 / ours[0]:.1f}")
    cells.append(f"{ours[1] * 1024 * 1024 / size:.1f}")
    print("| " + " | ".join(cells) + " |", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kelvrik", default=str(HERE.parent / "build/bench/src/app/kelvrik"))
    parser.add_argument("--corpus", default=str(DEFAULT_CORPUS))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", choices=["ofx", "pdf"], help="one half of the table")
    args = parser.parse_args()

    kelvrik = str(Path(args.kelvrik).resolve())
    work = Path(tempfile.mkdtemp(prefix="kelvrik-compare-"))
    # A home of its own: no settings, history or language of the user's reach the runs.
    env = dict(os.environ, HOME=str(work), XDG_CONFIG_HOME=str(work / "config"),
               XDG_DATA_HOME=str(work / "data"), XDG_CACHE_HOME=str(work / "cache"))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    out = str(work / "out.iif")

    # CPU seconds count the work whatever else the machine is doing; wall seconds are what a
    # user waits.
    print("| input | MB | kelvrik s | kelvrik CPU s | kelvrik MiB | tool | tool s | tool MiB "
          "| time ratio | CPU ratio | kelvrik MB/s | peak / size |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    try:
        start = medians([[kelvrik, "--version"]], args.runs, env)[0]
        print(f"| start-up (--version) | - | {start[0]:.3f} | {start[2]:.3f} | {start[1]:.0f} "
              "| - | - | - | - | - | - | - |", flush=True)

        if args.only != "pdf":
            ofxdump = shutil.which("ofxdump")
            for transactions in (10_000, 100_000):
                path = work / f"statement-{transactions}.ofx"
                path.write_bytes(ofx_sgml(transactions))
                ours, theirs = medians(
                    [[kelvrik, str(path), out], [ofxdump, str(path)] if ofxdump else None],
                    args.runs, env)
                row(f"OFX {transactions:,} rows", path.stat().st_size, ours, theirs, "ofxdump")

        if args.only != "ofx":
            generated = work / "statement.pdf"
            generated.write_bytes(statement_pdf(200))
            pdfs = sorted(Path(args.corpus).glob("*.pdf")) + [generated]
            tools = {"poppler": ["pdftotext", "-bbox-layout"], "mupdf": ["mutool", "draw", "-F",
                                                                        "stext", "-o"]}
            totals = {engine: [0.0, 0.0] for engine in tools}
            for pdf in pdfs:
                name = "generated 200 pages" if pdf == generated else pdf.name
                for engine, tool in tools.items():
                    ours_cmd = [kelvrik, "--pdf-engine", engine, str(pdf), out]
                    if engine == "poppler":
                        theirs_cmd = tool + [str(pdf), str(work / "out.html")]
                    else:
                        theirs_cmd = tool + [str(work / "out.stext"), str(pdf)]
                    if not shutil.which(tool[0]):
                        theirs_cmd = None
                    try:
                        ours, theirs = medians([ours_cmd, theirs_cmd], args.runs, env)
                    except RuntimeError as failure:
                        print(f"| {name} ({engine}) | {failure} |", flush=True)
                        continue
                    row(f"{name} ({engine})", pdf.stat().st_size, ours, theirs, tool[0])
                    if theirs and pdf != generated:
                        totals[engine][0] += ours[0]
                        totals[engine][1] += theirs[0]
            for engine, (ours, theirs) in totals.items():
                if theirs:
                    print(f"| corpus total ({engine}) | - | {ours:.3f} | - | - | {tools[engine][0]} "
                          f"| {theirs:.3f} | - | {ours / theirs:.2f} | - | - | - |", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
