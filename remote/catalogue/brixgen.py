#!/usr/bin/env python3
"""Generates the typed brix_* wrappers from the catalogue.

    brixgen.py <catalogue folder> <output folder>
        writes remote/BrixFunctions.h (prototypes), remote/BrixTraits.h (one
        traits struct per function for templates), BrixCatalogueData.cpp (the
        runtime descriptor table) and brix_<area>.cpp (bodies, one file per
        catalogue file); a file whose text is unchanged is not rewritten.
    brixgen.py --strings <catalogue folder> <string table .tsv>
        puts the refusal texts into the string table under their numbers, in
        number order, replacing lines of the same number.
    brixgen.py --check-strings <catalogue folder> <string table .tsv>
        fails when the string table does not hold the refusal texts so.
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import brixcat  # noqa: E402

# Parameters every wrapper takes first, and its own locals.
FIXED = {"api", "userCtx", "sessCtx", "brixRc", "brixResult"}
CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq""".split())

TYPE_ENUM = {"bin": "Binary", "str": "String", "wstr": "WString", "u8": "U8", "u16": "U16",
             "i32": "I32", "i64": "I64", "file": "File", "rec": "Record",
             "i64>i32": "I64", "i64>flag": "I64"}
NARROW_ENUM = {"i64>i32": "Count", "i64>flag": "Flag"}
SPECIAL_ENUM = {None: "None", "cert_export": "CertExport", "date_in": "DateIn", "date_out": "DateOut"}
TAG = {"bin": "Bin", "str": "Str", "wstr": "WStr", "u8": "U8", "u16": "U16", "i32": "I32",
       "i64": "I64", "file": "File", "rec": "Rec", "i64>i32": "Count", "i64>flag": "Flag"}


class GenError(Exception):
    pass


def is_date(fn, p):
    return p.type == "rec" and fn.special == ("date_in" if p.direction == "in" else "date_out")


def c_params(fn, p):
    """The wrapper's C parameters for one catalogue parameter: [(type, name)]."""
    n = p.name
    if is_date(fn, p):
        return [("const QDateTime&" if p.direction == "in" else "QDateTime*", n)]
    if p.direction == "in":
        return {
            "bin": [("const void*", n), ("int", n + "Size")],
            "str": [("const char*", n)],
            "wstr": [("const char16_t*", n)],
            "u8": [("uint8_t", n)],
            "u16": [("uint16_t", n)],
            "i32": [("int", n)],
            "i64": [("int64_t", n)],
            "file": [("int", n)],
            "rec": [("const void*", n), ("int", n + "Size")],
        }[p.type]
    return {
        "bin": [("void**", n), ("int*", n + "Length")],
        "str": [("char**", n)],
        "wstr": [("char16_t**", n)],
        "u8": [("uint8_t*", n)],
        "u16": [("uint16_t*", n)],
        "i32": [("int*", n)],
        "i64": [("int64_t*", n)],
        "i64>i32": [("int*", n)],
        "i64>flag": [("int*", n)],
        "file": [("const char*", n)],
        "rec": [("void*", n), ("int*", n + "Length")],
    }[p.type]


def locals_of(fn, p):
    """Locals a wrapper keeps for a parameter: [(declaration, name)]."""
    n = p.name
    if p.type in brixcat.NARROWED:
        return [(f"int64_t {n}Wide = 0;", n + "Wide")]
    if is_date(fn, p) and p.direction == "in":
        return [(f"const auto {n}Record = remote::detail::DateToRecord({n});", n + "Record")]
    if is_date(fn, p):
        return [(f"CalendarRecord {n}Record;", n + "Record"), (f"int {n}RecordLength = 0;", n + "RecordLength")]
    return []


def va_args(fn, p):
    """The code and argument(s) handed to brixapi_run_functionW."""
    code = brixcat.TYPES[p.type]
    n = p.name
    if is_date(fn, p):
        if p.direction == "in":
            return f"{code}, static_cast<int>(sizeof {n}Record), &{n}Record"
        return f"{code}, &{n}Record, &{n}RecordLength"
    if p.direction == "in":
        if p.type in ("bin", "rec"):
            return f"{code}, {n}Size, {n}"
        return f"{code}, {n}"
    if p.type in brixcat.NARROWED:
        return f"{code}, &{n}Wide"
    if p.type in ("bin", "rec"):
        return f"{code}, {n}, {n}Length"
    return f"{code}, {n}"


def after_call(fn, p):
    n = p.name
    if p.type == "i64>i32":
        return [f"remote::detail::StoreLow32({n}, {n}Wide);"]
    if p.type == "i64>flag":
        return [f"remote::detail::StoreFlag({n}, {n}Wide);"]
    if is_date(fn, p) and p.direction == "out":
        return [f"remote::detail::StoreDate({n}, brixRc, brixResult, {n}Record, {n}RecordLength);"]
    return []


def check(functions):
    for fn in functions:
        names = ["api", "userCtx", "sessCtx"]
        for p in fn.params:
            names += [n for _, n in c_params(fn, p)] + [n for _, n in locals_of(fn, p)]
        clash = {n for n in names if names.count(n) > 1} | {n for n in names[3:] if n in FIXED or n in CPP_KEYWORDS}
        if clash:
            raise GenError(f"{fn.name}: parameter names clash with the wrapper's own: {sorted(clash)}")
        if fn.special in ("date_in", "date_out"):
            dates = [p for p in fn.params if is_date(fn, p)]
            if len(dates) != 1:
                raise GenError(f"{fn.name}: special {fn.special} needs exactly one record {fn.special[5:]}put")
        if not fn.remote.isascii():
            raise GenError(f"{fn.name}: the remote name must be ASCII")


def prototype(fn):
    params = ["brixapi_t* api", "uint32_t userCtx", "uint32_t sessCtx"]
    for p in fn.params:
        params += [f"{t} {n}" for t, n in c_params(fn, p)]
    return f"int brix_{fn.name}({', '.join(params)})"


def cpp_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


HEADER_NOTE = "// Generated by remote/catalogue/brixgen.py from the catalogue; do not edit.\n"


def gen_prototypes(functions):
    out = [HEADER_NOTE,
           "// One typed function per remote function: the connection, the user and\n"
           "// session contexts, the inputs, then the addresses of the outputs. Returns\n"
           "// 0, the transport code when the call failed, else the server's result.\n"
           "#pragma once\n\n#include \"remote/BrixTypes.h\"\n\n#include <cstddef>\n#include <cstdint>\n\nclass QDateTime;\n"]
    area = None
    for fn in functions:
        if fn.source != area:
            area = fn.source
            out.append(f"\n// {Path(area).stem}\n")
        out.append(prototype(fn) + ";\n")
    out.append(f"\nnamespace remote {{\n\n// The number of typed functions.\n"
               f"inline constexpr std::size_t kBrixFunctionCount = {len(functions)};\n\n}} // namespace remote\n")
    return "".join(out)


def gen_traits(functions):
    out = [HEADER_NOTE,
           "// The catalogue as types: per function its wrapper, its index in the\n"
           "// descriptor table, the wire kinds of its inputs and outputs and the\n"
           "// names of its outputs in output order.\n"
           "#pragma once\n\n#include \"remote/BrixFunctions.h\"\n#include \"remote/BrixTags.h\"\n\n"
           "#include <array>\n#include <cstddef>\n#include <string_view>\n\nnamespace brixfn {\n"]

    def tags(fn, params):
        return ", ".join("remote::tag::" + ("Date" if is_date(fn, p) else TAG[p.type]) for p in params)

    for i, fn in enumerate(functions):
        out.append(f"\nstruct {fn.name} {{\n"
                   f"    static constexpr std::size_t kIndex = {i};\n"
                   f"    static constexpr auto Call = &brix_{fn.name};\n"
                   f"    using In = remote::tag::List<{tags(fn, fn.inputs)}>;\n"
                   f"    using Out = remote::tag::List<{tags(fn, fn.outputs)}>;\n"
                   f"    static constexpr std::array<std::string_view, {len(fn.outputs)}> kOutNames{{"
                   f"{', '.join(cpp_string(p.name) for p in fn.outputs)}}};\n"
                   "};\n")
    out.append("\n} // namespace brixfn\n")
    return "".join(out)


def gen_table(functions):
    out = [HEADER_NOTE, "#include \"BrixCall.h\"\n\nnamespace remote::detail {\n\nnamespace {\n\n"]

    def params(fn, plist):
        rows = []
        for p in plist:
            narrow = NARROW_ENUM.get(p.type, "None")
            rows.append(f"{{BrixType::{TYPE_ENUM[p.type]}, BrixNarrow::{narrow}, {cpp_string(p.name)}}}")
        return rows

    for i, fn in enumerate(functions):
        for kind, plist in (("In", fn.inputs), ("Out", fn.outputs)):
            if plist:
                out.append(f"constexpr BrixParam k{kind}{i}[] = {{{', '.join(params(fn, plist))}}};\n")
    out.append("\n} // namespace\n\nconst BrixFunction kBrixFunctions[kBrixFunctionCount] = {\n")
    for i, fn in enumerate(functions):
        ins = f"kIn{i}" if fn.inputs else "{}"
        outs = f"kOut{i}" if fn.outputs else "{}"
        out.append(f"    {{{cpp_string(fn.name)}, {cpp_string(fn.remote)}, u{cpp_string(fn.remote)}, "
                   f"{fn.refusal_id or 0}, BrixSpecial::{SPECIAL_ENUM[fn.special]}, {ins}, {outs}}},\n")
    out.append("};\n\n} // namespace remote::detail\n")
    return "".join(out)


def gen_bodies(functions, area):
    out = [HEADER_NOTE, "#include \"BrixCall.h\"\n\n#include \"remote/BrixFunctions.h\"\n\n#include <QDateTime>\n"]
    for i, fn in enumerate(functions):
        if fn.source != area:
            continue
        lines = [f"\n{prototype(fn)}\n{{", "    remote::detail::BeginCall();"]
        for p in fn.params:
            lines += ["    " + d for d, _ in locals_of(fn, p)]
        lines.append("    int brixResult = 0;")
        ins = [va_args(fn, p) for p in fn.inputs] + ["255"]
        outs = [va_args(fn, p) for p in fn.outputs] + ["255"]
        lines.append(f"    const int brixRc = brixapi_run_functionW(api, userCtx, sessCtx, 1, 1, "
                     f"remote::detail::kBrixFunctions[{i}].remoteNameW, &brixResult,")
        lines.append("        " + ", ".join(ins) + ",")
        lines.append("        " + ", ".join(outs) + ");")
        for p in fn.outputs:
            lines += ["    " + s for s in after_call(fn, p)]
        lines.append(f"    return remote::detail::EndCall(remote::detail::kBrixFunctions[{i}], brixRc, brixResult);")
        lines.append("}")
        out.append("\n".join(lines) + "\n")
    return "".join(out)


def area_file(area):
    return f"brix_{Path(area).stem}.cpp"


def write_if_changed(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8")


def generate(folder, out_dir):
    _, functions = brixcat.load(folder)
    check(functions)
    out_dir = Path(out_dir)
    files = {
        "remote/BrixFunctions.h": gen_prototypes(functions),
        "remote/BrixTraits.h": gen_traits(functions),
        "BrixCatalogueData.cpp": gen_table(functions),
    }
    for area in sorted({f.source for f in functions}):
        files[area_file(area)] = gen_bodies(functions, area)
    for name, text in files.items():
        write_if_changed(out_dir / name, text)


TSV_LINE = re.compile(r"^(\d+)\t")


def updated_strings(folder, tsv):
    _, functions = brixcat.load(folder)
    texts = {f.refusal_id: (f.refusal_pl, f.refusal_en) for f in functions if f.refusal_id}
    lines = Path(tsv).read_text(encoding="utf-8").splitlines()
    kept = [ln for ln in lines if not ((m := TSV_LINE.match(ln)) and int(m.group(1)) in texts)]
    for number, (pl, en) in sorted(texts.items()):
        new = f"{number}\t{pl}\t{en}"
        pos = next((i for i, ln in enumerate(kept) if (m := TSV_LINE.match(ln)) and int(m.group(1)) > number), len(kept))
        kept.insert(pos, new)
    return "\n".join(kept) + "\n"


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "--strings":
            Path(argv[3]).write_text(updated_strings(argv[2], argv[3]), encoding="utf-8")
        elif len(argv) == 4 and argv[1] == "--check-strings":
            if updated_strings(argv[2], argv[3]) != Path(argv[3]).read_text(encoding="utf-8"):
                print(f"error: {argv[3]} does not hold the catalogue's refusal texts; run --strings", file=sys.stderr)
                return 1
        elif len(argv) == 3:
            generate(argv[1], argv[2])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (brixcat.CatalogueError, GenError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
