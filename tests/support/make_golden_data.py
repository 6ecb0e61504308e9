#!/usr/bin/env python3
"""Writes the data files of the whole-protocol tests and the protocols
expected of them, into tests/data/golden.

The data files are CP852 with the line ends of each case; the protocols are
Windows-1250 with CR LF. Both are written out here by hand as Czech text.
Only what the format makes mechanical is computed: the byte sum shown after
"CRC:", the hexadecimal lines of a data excerpt, and the padding of the
recapitulation's columns (label in 19 characters, count in 9, amount in 23,
two spaces between).

Run it from anywhere; it overwrites the files. The tests read the committed
bytes, never this script.
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "golden")
VERSION = "1.1.8.0"
SEPARATOR = "-" * 89


def bz(kind, amount, date, bank, prefix, account, specific, constant):
    """A transaction record from its fields; the amount in hundredths."""
    fields = [(kind, 2), ("%015d" % amount, 15), (date, 6), (bank, 7), (prefix, 6), (account, 10),
              (specific, 10), (constant, 4)]
    for text, width in fields:
        assert len(text) == width, (text, width)
    return "BZ:" + "".join(text for text, _ in fields)


def kz(count11, sum11, count32, sum32):
    return "KZ:%07d%015d%07d%015d" % (count11, sum11, count32, sum32)


def data_file(name, lines, eol="\r\n"):
    for line in lines:
        tag = line[:3]
        assert tag not in ("UZ:", "BZ:", "KZ:") or len(line) == {"UZ:": 43, "BZ:": 63, "KZ:": 47}[tag], line
    data = "".join(line + eol for line in lines).encode("cp852")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    return data


def protocol_file(name, lines):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1250"))


def byte_sum(data):
    return sum(data) % 65536


def row(label, count11, sum11, count32, sum32):
    text = label.ljust(19) + count11.rjust(9) + "  " + sum11.rjust(23) + "  " + count32.rjust(9) + "  " + sum32.rjust(23)
    assert len(text) == 89, text
    return text


def head(name):
    return ["Verze kontr. programu:    " + VERSION, "Jméno souboru:            " + name]


def values(account, seq_no, crc, company, created, period, last_date):
    return [
        "Číslo sběrného účtu:      " + account,
        "Pořadové číslo souboru:   " + seq_no,
        "CRC:                      " + str(crc),
        "Jméno podniku:            " + company,
        "Datum vytvoření souboru:  " + created,
        "Období:                   " + period,
        "Datum v posledním BZ:     " + last_date,
        "",
        "                       Úhrad             Součet úhrad      Inkas             Součet inkas",
        SEPARATOR,
    ]


def excerpt(line_bytes, column, marks):
    """The five lines of a data excerpt; line_bytes as read, CP852."""
    shown = ""
    for b in line_bytes:
        if 0x20 <= b <= 0x7E:
            shown += chr(b)
        else:
            shown += "."  # the cases below hold no CP852 letters in a marked line
    return [
        " " * (column - 1) + "!" * marks,
        shown,
        "-" * len(line_bytes),
        "".join("%02X" % b for b in line_bytes)[0::2],
        "".join("%02X" % b for b in line_bytes)[1::2],
    ]


def errors(entries):
    lines = ["", "    Opravte si první chybu v datech a opakujte test!", ""]
    for n, (line_no, column, message, excerpt_lines) in enumerate(entries, 1):
        lines.append("Chyba č. %d na řádku %d ve sloupci %d" % (n, line_no, column))
        lines.append("Popis chyby: " + message)
        lines.append("Opis dat:")
        lines.extend(excerpt_lines)
        lines.append("")
    return lines


# The sound header of January 2025 (checked on 20 January 2025): pooling
# account 1111111111, sequence 0001, created 15 January, period 2501, codes
# 31 for payments and 41 for collections.
HEADER_2501 = "UZ:A000000111111111100012501152501640083141"
LEMVO_PAYMENT = "BZ:110000000000123452501150000450000000000162401800000000130308"
LEMVO_COLLECTION = "BZ:320000000000123452501150000450000000000162401800000000130308"


def example_lemvo():
    name = "example-lemvo.dat"
    data = data_file(name, [
        HEADER_2501,
        "NP:ŠKODA",
        LEMVO_PAYMENT,
        "TE:MZDA",
        LEMVO_COLLECTION,
        "TE:INKASO",
        "VK:1",
        "VS:22",
        "SS:0000000013",
        kz(1, 12345, 1, 12345),
    ])
    protocol_file("example-lemvo.protocol", head(name) + values(
        "1111111111", "0001", byte_sum(data), "ŠKODA", "15.01.2025", "01.2025", "15.01.2025") + [
        row("Celkem", "1", "123,45 Kč", "1", "123,45 Kč"),
        SEPARATOR,
        "",
        "ZQ, a.s.",
        "--------",
        row("Lemva", "1", "123,45 Kč", "1", "123,45 Kč"),
        SEPARATOR,
        row("Celkem", "1", "123,45 Kč", "1", "123,45 Kč"),
        SEPARATOR,
    ])


# One payment of 1 234,56 Kc to the deposit account 0000103018 (agenda digit
# 0, account group 01, district 01) under a header with the codes 65 and 00.
DEPOSIT_LINES = [
    "UZ:A000000111111111100022501102501640086500",
    "NP:FIRMA S.R.O.",
    bz("11", 123456, "250120", "0000450", "000000", "0000103018", "0000000013", "0308"),
    "TE:VKLAD",
    kz(1, 123456, 0, 0),
]


def deposit_protocol(name, data):
    return head(name) + values(
        "1111111111", "0002", byte_sum(data), "FIRMA S.R.O.", "10.01.2025", "01.2025", "20.01.2025") + [
        row("Celkem", "1", "1 234,56 Kč", "0", "0,00 Kč"),
        SEPARATOR,
        "",
        "ZQ, a.s.",
        "--------",
        row("Vklady", "1", "1 234,56 Kč", "0", "0,00 Kč"),
        SEPARATOR,
        row("Celkem", "1", "1 234,56 Kč", "0", "0,00 Kč"),
        SEPARATOR,
    ]


def deposit_payment():
    name = "deposit-payment.dat"
    data = data_file(name, DEPOSIT_LINES)
    protocol_file("deposit-payment.protocol", deposit_protocol(name, data))


def cr_only():
    name = "cr-only.dat"
    data = data_file(name, DEPOSIT_LINES, "\r")
    protocol_file("cr-only.protocol", deposit_protocol(name, data))


def lf_only():
    # Without a CR the whole file is one line: the header read takes 44
    # bytes and skips the rest; every later read finds the data ended.
    name = "lf-only.dat"
    data = data_file(name, DEPOSIT_LINES, "\n")
    first = data[:44]
    protocol_file("lf-only.protocol", head(name) + errors([
        (1, 1, "Úvodní věta nemá správnou délku!\r\nPrvní řádek souboru musí mít přesně 43 znaků. Např.\r\n"
               "UZ:A000000111111111101670404070404640086500", excerpt(first, 1, 44)),
        (1, 1, "Název podniku je příliš krátký!\r\nDruhý řádek v souboru musí mít více než 4 znaky. Např.\r\nNP:Š", []),
        (1, 1, "V souboru musí být alespoň jedna běžná věta!", []),
        (1, 1, "Kontrolní program očekává koncovou větu!\r\nPoslední řádek souboru musí mít přesně 48 znaků\r\n"
               "a musí být ukončen jedním odřádkováním. Např.\r\nKZ:00000010000000000001000000000000000000000000", []),
    ]))


def both_sections():
    # Payments and collections to five home-bank rows and to two other banks.
    name = "both-sections.dat"
    data = data_file(name, [
        HEADER_2501,
        "NP:  Žluťoučký kůň ",
        LEMVO_PAYMENT,  # lemvo, 123,45
        "TE:MZDA",
        bz("32", 50000, "250116", "0000450", "000000", "0000000182", "0000000000", "0308"),  # current account
        "TE:INKASO",
        "SS:0000000013",
        bz("11", 100000000, "250117", "0000450", "000000", "0000001169", "0000000000", "0308"),  # loan
        "TE:SPLATKA",
        "VK:123",
        bz("32", 7, "250120", "0000450", "994404", "0001624018", "0000000000", "0308"),  # symbols account
        "TE:SYMBOLY",
        bz("11", 99, "250121", "0000450", "000000", "0000000174", "0000000000", "0308"),  # card account
        "TE:KARTA",
        bz("11", 1, "250122", "0000450", "000000", "0000000043", "0000000000", "0308"),  # renumbered lemvo
        "TE:LEMVO",
        bz("11", 999999, "250123", "0000100", "000000", "0000000019", "0000000000", "0308"),  # other bank
        "TE:JINAM",
        bz("32", 250000, "250131", "2700000", "000000", "1111111111", "0000000000", "0308"),  # other bank
        "TE:ODJINUD",
        "VS:77",
        kz(5, 101012444, 3, 300007),
    ])
    protocol_file("both-sections.protocol", head(name) + values(
        "1111111111", "0001", byte_sum(data), "Žluťoučký kůň", "15.01.2025", "01.2025", "31.01.2025") + [
        row("Celkem", "5", "1 010 124,44 Kč", "3", "3 000,07 Kč"),
        SEPARATOR,
        "",
        "ZQ, a.s.",
        "--------",
        row("Lemva", "2", "123,46 Kč", "0", "0,00 Kč"),
        row("Běžné účty", "0", "0,00 Kč", "1", "500,00 Kč"),
        row("Úvěry", "1", "1 000 000,00 Kč", "0", "0,00 Kč"),
        row("Symbols", "0", "0,00 Kč", "1", "0,07 Kč"),
        row("Kartové účty", "1", "0,99 Kč", "0", "0,00 Kč"),
        SEPARATOR,
        row("Celkem", "4", "1 000 124,45 Kč", "2", "500,07 Kč"),
        SEPARATOR,
        "",
        "Ostatní banky",
        SEPARATOR,
        row("Celkem", "1", "9 999,99 Kč", "1", "2 500,00 Kč"),
        SEPARATOR,
    ])


def seven_errors():
    # Five faults of the header, a company-name line without a name, and no
    # transaction record: seven entries, the last without excerpt. The
    # missing trailer would be the eighth and is not listed.
    name = "seven-errors.dat"
    header = "UZ:a00000X111111111X000125011525A1640083141"
    data_file(name, [header, "NP:"])
    header_read = (header + "\r").encode("cp852")
    digit_message = "\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."
    protocol_file("seven-errors.protocol", head(name) + errors([
        (1, 4, "Příznak CRC může být pouze znak A nebo N!", excerpt(header_read, 4, 1)),
        (1, 10, "V předčíslí sběrného účtu musí být pouze čísla." + digit_message, excerpt(header_read, 10, 1)),
        (1, 20, "V čísle sběrného účtu musí být pouze čísla." + digit_message, excerpt(header_read, 20, 1)),
        (1, 20, "Sběrný účet musí končit číslicí 1.", excerpt(header_read, 20, 1)),
        (1, 31, "V položce 'Období' musí být datum ve tvaru RRMM.", excerpt(header_read, 31, 4)),
        (2, 1, "Název podniku je příliš krátký!\r\nDruhý řádek v souboru musí mít více než 4 znaky. Např.\r\nNP:Š",
         excerpt(b"NP:\r", 1, 4)),
        (2, 1, "V souboru musí být alespoň jedna běžná věta!", []),
    ]))


def main():
    os.makedirs(OUT, exist_ok=True)
    example_lemvo()
    deposit_payment()
    cr_only()
    lf_only()
    both_sections()
    seven_errors()


if __name__ == "__main__":
    main()
