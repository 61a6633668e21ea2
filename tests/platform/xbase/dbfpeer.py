"""Another program's view of our tables, through the python3-dbf reader and writer.

dump PATH: one line per record, deleted ones marked with a leading '*', the values separated by '|':
text with its trailing blanks removed, numbers with their field's decimals, dates as yyyy-mm-dd, logicals
as T or F, empty values empty.
memo PATH: writes a dBASE III table with a .dbt memo file (version 0x83) beside it.
"""
import sys
import warnings

warnings.simplefilter("ignore")  # the packaged module warns about its own source when compiled
import dbf  # noqa: E402


def show(value, decimals):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, (int, float)):
        return f"{value:.{decimals}f}"
    if isinstance(value, str):
        return value.rstrip()
    return value.isoformat()


def dump(path):
    table = dbf.Table(path)
    with table:
        decimals = [table.field_info(name)[2] for name in table.field_names]
        for record in table:
            values = "|".join(show(value, places) for value, places in zip(record, decimals))
            sys.stdout.write(("*" if dbf.is_deleted(record) else "") + values + "\n")


def memo(path):
    table = dbf.Table(path, "codigo C(5); nota M; nombre C(12); monto N(8,2); fecha D",
                      dbf_type="db3", codepage="cp1252")
    with table:
        table.append(("A0001", "Primera nota del año", "Peña", 12.5, dbf.Date(2024, 1, 31)))
        table.append(("B0002", "", "Ñandú", -3, None))
        table.append(("C0003", "Otra nota", "Zeta", 0, dbf.Date(1999, 12, 31)))


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    {"dump": dump, "memo": memo}[sys.argv[1]](sys.argv[2])
