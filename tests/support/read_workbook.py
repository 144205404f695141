#!/usr/bin/env python3
"""Reads an .xlsx workbook back with openpyxl and prints what the tests check
as JSON: the sheets, every written cell of the first worksheet (value, kind,
number format, font size, boldness, shading), its gridlines, filter, tables,
dimensions and set column
widths, and the charts of every sheet with their series."""
import json
import sys

import openpyxl


def text_of(title):
    if title is None or title.tx is None or title.tx.rich is None:
        return None
    return "".join(run.t for p in title.tx.rich.p for run in (p.r or []))


def ref_of(source):
    if source is None:
        return None
    for ref in (getattr(source, "strRef", None), getattr(source, "numRef", None)):
        if ref is not None:
            return ref.f
    return None


def chart_of(chart):
    return {
        "kind": chart.tagname,
        "direction": getattr(chart, "barDir", None),
        "grouping": getattr(chart, "grouping", None),
        "title": text_of(chart.title),
        "series": [
            {"name": ref_of(s.tx), "values": ref_of(s.val), "categories": ref_of(s.cat)}
            for s in chart.series
        ],
    }


def main(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            if cell.is_date:
                kind, value = "date", cell.value.date().isoformat()
            elif isinstance(cell.value, str):
                kind, value = "text", cell.value
            else:
                kind, value = "number", cell.value
            cells[cell.coordinate] = {
                "value": value,
                "kind": kind,
                "format": cell.number_format,
                "size": cell.font.sz if cell.font is not None else None,
                "bold": bool(cell.font is not None and cell.font.b),
                "shaded": cell.fill is not None and cell.fill.fill_type == "solid",
                "formula": cell.data_type == "f",
            }
    charts = []
    for each in book._sheets:
        for chart in getattr(each, "_charts", []):
            found = chart_of(chart)
            found["sheet"] = each.title
            charts.append(found)
    result = {
        "sheets": [each.title for each in book._sheets],
        "active": book.active.title,
        "cells": cells,
        "gridlines": sheet.sheet_view.showGridLines is not False,
        "max_row": sheet.max_row,
        "max_column": sheet.max_column,
        "widths": {
            letter: dimension.width
            for letter, dimension in sheet.column_dimensions.items()
            if dimension.customWidth
        },
        "filter": sheet.auto_filter.ref,
        "tables": [
            {
                "ref": table.ref,
                "style": table.tableStyleInfo.name if table.tableStyleInfo else None,
                "headings": [column.name for column in table.tableColumns],
            }
            for table in sheet.tables.values()
        ],
        "charts": charts,
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
