"""Prints a dBase table as an independent reader (dbfread) sees it.

One line per field, "F name type length decimals", then one line per live
record, "R " and the values' repr() joined by " | ". Text is Windows-1252.
"""
import sys

from dbfread import DBF

table = DBF(sys.argv[1], encoding="cp1252", char_decode_errors="strict", load=True)
for field in table.fields:
    print("F", field.name, field.type, field.length, field.decimal_count)
for record in table.records:
    print("R " + " | ".join(repr(value) for value in record.values()))
print("D", len(table.deleted))
