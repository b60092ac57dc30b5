#!/usr/bin/python3
"""The simulator's spreadsheet opened by a real spreadsheet program: LibreOffice headless, with a
profile of its own, or Gnumeric's ssconvert. Every cell is read back as the program typed it,
against the CSV of the same run; LibreOffice also shows it as a Spanish teacher's does, with the
decimal comma and nothing chosen by hand.

Usage: test_ods_spreadsheets.py TRIVANEL-SIM ARTIFACTS [libreoffice | gnumeric]
"""
import csv
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from checks import check, finish

SIM, ARTIFACTS = sys.argv[1], sys.argv[2]
PROGRAM = sys.argv[3] if len(sys.argv) > 3 else "libreoffice"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
RATES = {"tasa", "esperada", "ic95_inferior", "ic95_superior"}
SEED = "18446744073709551615"  # 2^64 - 1: a number cell would round it


def convert(folder, document, target, environment=None):
    """LibreOffice's own reading of the document, written as target; its path, or None."""
    profile = "file://" + os.path.join(folder, "profile")
    out = os.path.join(folder, target.split(":")[0])
    result = subprocess.run(
        ["soffice", f"-env:UserInstallation={profile}", "--headless", "--norestore",
         "--convert-to", target, "--outdir", out, document],
        capture_output=True, text=True, timeout=240, env=environment, check=False)
    stem = os.path.splitext(os.path.basename(document))[0]
    written = os.path.join(out, stem + "." + target.split(":")[0])
    if not os.path.exists(written):
        print(result.stdout + result.stderr)
        return None
    return written


def sheets_of(flat):
    """Each sheet's rows as lists of (type, value, text), repeated cells spelled out."""
    sheets = {}
    for table in ET.parse(flat).iter(f"{{{TABLE}}}table"):
        rows = []
        for row in table.iter(f"{{{TABLE}}}table-row"):
            cells = []
            for cell in row.iter(f"{{{TABLE}}}table-cell"):
                repeated = int(cell.get(f"{{{TABLE}}}number-columns-repeated", "1"))
                entry = (cell.get(f"{{{OFFICE}}}value-type"), cell.get(f"{{{OFFICE}}}value"),
                         "".join(cell.itertext()).strip())
                cells.extend([entry] * min(repeated, 64))  # a row's empty tail is repeated far
            while cells and cells[-1][0] is None:
                cells.pop()
            if cells:
                rows.append(cells)
        sheets[table.get(f"{{{TABLE}}}name")] = rows
    return sheets


def gnumeric_sheets(folder, document):
    """Each sheet as Gnumeric's ssconvert reads it, cells typed as in LibreOffice's terms: a rate
    is a number that Gnumeric formats as a percentage, so it counts as one here."""
    saved = os.path.join(folder, "clase.gnumeric")
    subprocess.run(["ssconvert", document, saved], capture_output=True, timeout=240, check=False)
    if not os.path.exists(saved):
        return None
    gnm = "{http://www.gnumeric.org/v10.dtd}"
    sheets = {}
    with gzip.open(saved) as file:
        root = ET.parse(file).getroot()
    for sheet in root.iter(f"{gnm}Sheet"):
        rows = {}
        for cell in sheet.iter(f"{gnm}Cell"):
            row, column = int(cell.get("Row")), int(cell.get("Col"))
            kind = {"40": "float", "60": "string"}.get(cell.get("ValueType"), cell.get("ValueType"))
            rows.setdefault(row, {})[column] = (kind, cell.text if kind == "float" else None,
                                                cell.text or "")
        sheets[sheet.find(f"{gnm}Name").text] = [
            [cells[c] for c in sorted(cells)] for _, cells in sorted(rows.items())]
    return sheets


def rounded_by(field):
    """How far a CSV field may lie from its value: half its last decimal."""
    if "." not in field or "e" in field:
        return 1e-15
    return 0.5 * 10 ** -(len(field) - field.index(".") - 1) + 1e-15


def typed_as_csv(name, rows, csv_path):
    with open(csv_path, newline="", encoding="utf-8") as file:
        lines = list(csv.reader(file))
    check(len(rows) == len(lines), f"{name}: {len(lines)} rows as in {os.path.basename(csv_path)}")
    header, wrong = lines[0], []
    for number, (fields, cells) in enumerate(zip(lines, rows)):
        for column, (field, cell) in enumerate(zip(fields, cells)):
            kind, value, text = cell
            try:
                expected = float(field) if number > 0 and header[column] != "semilla" else None
            except ValueError:
                expected = None
            if expected is None:
                right = kind == "string" and text == field
            else:
                want = "percentage" if header[column] in RATES and PROGRAM != "gnumeric" else "float"
                right = kind == want and abs(float(value) - expected) <= rounded_by(field) * max(
                    1.0, abs(expected))
            if not right:
                wrong.append(f"row {number} {header[column]}: {field!r} read as {cell}")
        if len(cells) != len(fields):
            wrong.append(f"row {number}: {len(cells)} cells for {len(fields)} fields")
    check(not wrong, f"{name}: every cell typed as its CSV field says " + "; ".join(wrong[:5]))


def main():
    os.makedirs(ARTIFACTS, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="trivanel-ods-")
    try:
        run = subprocess.run(
            [SIM, "--puertas", "3,10", "--partidas", "10000", "--semilla", SEED, "--hilos", "2",
             "--csv", "t.csv", "--registro", "r.csv", "--registro-partidas", "10",
             "--hoja", "clase.ods"],
            cwd=folder, capture_output=True, text=True, timeout=120, check=False)
        check(run.returncode == 0, "the simulator wrote the spreadsheet " + run.stderr.strip())
        document = os.path.join(folder, "clase.ods")
        shutil.copy(document, ARTIFACTS)

        if PROGRAM == "gnumeric":
            sheets = gnumeric_sheets(folder, document)
        else:
            flat = convert(folder, document, "fods")
            sheets = sheets_of(flat) if flat else None
        check(sheets is not None, f"{PROGRAM} opened the spreadsheet and saved it again")
        if sheets is None:
            return
        check(list(sheets) == ["Tabla", "Registro"], f"the sheets are Tabla, Registro: {list(sheets)}")
        typed_as_csv("Tabla", sheets.get("Tabla", []), os.path.join(folder, "t.csv"))
        typed_as_csv("Registro", sheets.get("Registro", []), os.path.join(folder, "r.csv"))
        for row in sheets.get("Tabla", [])[:3]:
            print("  " + " | ".join(f"{text} ({kind})" for kind, _, text in row))
        if PROGRAM == "gnumeric":
            return

        # A Spanish desktop's LibreOffice: the rates shown with the decimal comma.
        spanish = dict(os.environ, LC_ALL="es_ES.UTF-8", LANG="es_ES.UTF-8", LANGUAGE="es")
        shown = convert(folder, document,
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", spanish)
        lines = open(shown, encoding="utf-8").read().splitlines() if shown else []
        print("\n".join("  " + line for line in lines[:3]))
        check(len(lines) == 5 and '"33,33\u00a0%"' in lines[1],
              "a Spanish LibreOffice shows the expected 1/3 as 33,33 %")
        check(len(lines) > 1 and lines[1].startswith("3,quedarse,10000,") and SEED in lines[1],
              "and the door count, the games and the seed's every digit as they are")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


main()
finish()
