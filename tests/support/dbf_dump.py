"""Prints dBase tables as an independent reader (dbfread) sees them.

Per table: one line per field, "F name type length decimals", then one line
per live record, "R " and the values' repr() joined by " | ", then "D" and
the count of deleted records. Text is Windows-1252. Given several tables,
each starts with a line "T " and its file name.
"""
import os
import sys

from dbfread import DBF

paths = sys.argv[1:]
for path in paths:
    if len(paths) > 1:
        print("T", os.path.basename(path))
    table = DBF(path, encoding="cp1252", char_decode_errors="strict", load=True)
    for field in table.fields:
        print("F", field.name, field.type, field.length, field.decimal_count)
    for record in table.records:
        print("R " + " | ".join(repr(value) for value in record.values()))
    print("D", len(table.deleted))
