#!/usr/bin/env python3
"""Syntax check of udev rule files, for systems whose udevadm has no `verify`.

Each rule is a comma-separated list of KEY[{attr}] OP "value" terms. Match keys take == or !=,
assignment keys take =, +=, -= or :=; a rule needs at least one term that assigns. Prints one
line per fault and exits 1 if there is any.
"""
import re
import sys

MATCH_KEYS = {"ACTION", "DEVPATH", "KERNEL", "KERNELS", "NAME", "SYMLINK", "SUBSYSTEM",
              "SUBSYSTEMS", "DRIVER", "DRIVERS", "TAG", "TAGS", "TEST", "PROGRAM", "RESULT",
              "CONST", "ATTR", "ATTRS", "SYSCTL", "ENV"}
ASSIGN_KEYS = {"NAME", "SYMLINK", "OWNER", "GROUP", "MODE", "SECLABEL", "ATTR", "SYSCTL", "ENV",
               "TAG", "RUN", "LABEL", "GOTO", "IMPORT", "OPTIONS"}
KEYS_WITH_ATTR = {"ATTR", "ATTRS", "SYSCTL", "ENV", "TEST", "IMPORT", "RUN", "SECLABEL", "CONST"}
TERM = re.compile(r'\s*([A-Z]+)(\{[^}]+\})?\s*(==|!=|\+=|-=|:=|=)\s*"((?:[^"\\]|\\.)*)"\s*(,|$)')


def rule_faults(text):
    faults = []
    position, assigns = 0, False
    while position < len(text):
        term = TERM.match(text, position)
        if not term:
            return faults + [f"cannot read a term at: {text[position:].strip()!r}"]
        key, attr, op, _value, _sep = term.groups()
        if key not in MATCH_KEYS | ASSIGN_KEYS:
            faults.append(f"unknown key {key}")
        elif op in ("==", "!=") and key not in MATCH_KEYS:
            faults.append(f"{key} cannot be matched")
        elif op not in ("==", "!=") and key not in ASSIGN_KEYS:
            faults.append(f"{key} cannot be assigned")
        if attr and key not in KEYS_WITH_ATTR:
            faults.append(f"{key} takes no {{attribute}}")
        if not attr and key in KEYS_WITH_ATTR - {"RUN", "IMPORT", "TEST"}:
            faults.append(f"{key} needs an {{attribute}}")
        assigns = assigns or op not in ("==", "!=")
        position = term.end()
    if not assigns:
        faults.append("the rule matches but assigns nothing")
    return faults


def main(paths):
    count = 0
    for path in paths:
        with open(path, encoding="utf-8") as rules:
            logical, first = "", 0
            for number, line in enumerate(rules, 1):
                first = first or number
                line = line.rstrip("\n")
                if line.endswith("\\"):
                    logical += line[:-1]
                    continue
                logical += line
                if logical.strip() and not logical.lstrip().startswith("#"):
                    for fault in rule_faults(logical.strip()):
                        print(f"{path}:{first}: {fault}")
                        count += 1
                logical, first = "", 0
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
