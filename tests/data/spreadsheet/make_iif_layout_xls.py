#!/usr/bin/python3
# Writes iif_layout.xls, the legacy-format workbook of the spreadsheet-to-IIF tests.
# Run with Debian's python3-xlwt: /usr/bin/python3 make_iif_layout_xls.py
import datetime

import xlwt

book = xlwt.Workbook(encoding='utf-8')
date_style = xlwt.easyxf(num_format_str='MM/DD/YYYY')

lines = book.add_sheet('Lines')
rows = [
    ['!TRNS', 'TRNSTYPE', 'DATE', 'ACCNT', 'AMOUNT', 'MEMO'],
    ['TRNS', 'CHECK', datetime.date(2024, 1, 15), 'Checking', -12.5, 'Caf\u00e9 \u20ac'],
    ['SPL', 'CHECK', '01/15/2024', 'Expenses', 12.5, 100],
    ['ENDTRNS'],
]
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        if isinstance(value, datetime.date):
            lines.write(r, c, value, date_style)
        else:
            lines.write(r, c, value)

# A second sheet that the conversion must not pick.
other = book.add_sheet('Other')
other.write(0, 0, 'not this sheet')

book.save('iif_layout.xls')
