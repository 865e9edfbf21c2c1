#!/usr/bin/env python3
"""Reader of the remote function catalogue (see FORMAT.md)."""
import re
import shlex
import sys
from dataclasses import dataclass, field
from pathlib import Path

TYPES = {"bin": 1, "str": 2, "wstr": 3, "u8": 4, "u16": 5, "i32": 6, "i64": 7,
         "file": 8, "rec": 11, "i64>i32": 7, "i64>flag": 7}
# int64 outputs handed to the caller through a 32-bit int.
NARROWED = {"i64>i32", "i64>flag"}
SPECIALS = {"cert_export", "date_in", "date_out"}
NAME_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


@dataclass
class Param:
    direction: str  # "in" or "out"
    type: str
    name: str


@dataclass
class Function:
    name: str
    remote: str
    refusal_id: int | None
    refusal_pl: str | None
    refusal_en: str | None
    special: str | None
    params: list[Param] = field(default_factory=list)
    source: str = ""

    @property
    def inputs(self):
        return [p for p in self.params if p.direction == "in"]

    @property
    def outputs(self):
        return [p for p in self.params if p.direction == "out"]


class CatalogueError(Exception):
    pass


def _blocks(path):
    """Yields (header tokens, [(lineno, body tokens)], lineno) per block."""
    header, body, start = None, [], 0
    for lineno, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        tokens = shlex.split(raw, comments=True)
        if not tokens:
            continue
        if not raw[0].isspace():
            if header is not None:
                yield header, body, start
            header, body, start = tokens, [], lineno
        else:
            if header is None:
                raise CatalogueError(f"{path}:{lineno}: indented line outside an entry")
            body.append((lineno, tokens))
    if header is not None:
        yield header, body, start


def _params(path, body, shapes, owner):
    out = []
    for lineno, tokens in body:
        where = f"{path}:{lineno}"
        if tokens[0] == "shape":
            if len(tokens) != 2 or tokens[1] not in shapes:
                raise CatalogueError(f"{where}: unknown shape in {owner}: {' '.join(tokens[1:])}")
            out.extend(shapes[tokens[1]])
        elif tokens[0] in ("in", "out"):
            if len(tokens) != 3:
                raise CatalogueError(f"{where}: expected '{tokens[0]} <type> <name>'")
            if tokens[1] not in TYPES:
                raise CatalogueError(f"{where}: unknown type {tokens[1]}")
            if tokens[1] in NARROWED and tokens[0] != "out":
                raise CatalogueError(f"{where}: only an output can be narrowed")
            if not NAME_RE.match(tokens[2]):
                raise CatalogueError(f"{where}: bad parameter name {tokens[2]}")
            out.append(Param(tokens[0], tokens[1], tokens[2]))
        else:
            raise CatalogueError(f"{where}: unknown line '{tokens[0]}'")
    seen_out = False
    for p in out:
        if p.direction == "out":
            seen_out = True
        elif seen_out:
            raise CatalogueError(f"{path}: {owner}: an input follows an output")
    names = [p.name for p in out]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        raise CatalogueError(f"{path}: {owner}: repeated parameter names {sorted(dup)}")
    return out


def load(folder):
    folder = Path(folder)
    shapes = {}
    shape_file = folder / "shapes.cat"
    if shape_file.exists():
        for header, body, start in _blocks(shape_file):
            if header[0] != "shape" or len(header) != 2:
                raise CatalogueError(f"{shape_file}:{start}: expected 'shape <name>'")
            shapes[header[1]] = _params(shape_file, body, shapes, header[1])
    functions = []
    for path in sorted(folder.glob("*.cat")):
        if path.name == "shapes.cat":
            continue
        for header, body, start in _blocks(path):
            where = f"{path}:{start}"
            if header[0] != "fn" or len(header) < 2 or not NAME_RE.match(header[1]):
                raise CatalogueError(f"{where}: expected 'fn <Name> ...'")
            name, remote, special = header[1], header[1], None
            ref_id, ref_pl, ref_en = None, None, None
            rest = header[2:]
            while rest:
                key = rest.pop(0)
                if key == "remote" and rest:
                    remote = rest.pop(0)
                elif key == "refusal" and len(rest) >= 3 and rest[0].isdigit():
                    ref_id, ref_pl, ref_en = int(rest.pop(0)), rest.pop(0), rest.pop(0)
                elif key == "special" and rest and rest[0] in SPECIALS:
                    special = rest.pop(0)
                else:
                    raise CatalogueError(f"{where}: bad option '{key}'")
            fn = Function(name, remote, ref_id, ref_pl, ref_en, special,
                          _params(path, body, shapes, name), path.name)
            functions.append(fn)
    names = [f.name for f in functions]
    dup = sorted({n for n in names if names.count(n) > 1})
    if dup:
        raise CatalogueError(f"repeated functions: {dup}")
    texts = {}
    for f in functions:
        if f.refusal_id is not None and texts.setdefault(f.refusal_id, (f.refusal_pl, f.refusal_en)) != (f.refusal_pl, f.refusal_en):
            raise CatalogueError(f"{f.name}: refusal {f.refusal_id} has other texts elsewhere")
    return shapes, functions


def main(argv):
    folder = argv[1] if len(argv) > 1 else Path(__file__).parent
    try:
        shapes, functions = load(folder)
    except CatalogueError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    by_file = {}
    for f in functions:
        by_file[f.source] = by_file.get(f.source, 0) + 1
    for name, count in sorted(by_file.items()):
        print(f"{name}: {count}")
    print(f"functions: {len(functions)}")
    print(f"refusal texts: {sum(1 for f in functions if f.refusal_pl)}")
    print(f"refusal strings: {len({f.refusal_id for f in functions if f.refusal_pl})}")
    print(f"narrowed outputs: {sum(1 for f in functions for p in f.outputs if p.type in NARROWED)}")
    print(f"narrowed flags: {sum(1 for f in functions for p in f.outputs if p.type == 'i64>flag')}")
    print(f"functions with a narrowed output: {sum(1 for f in functions if any(p.type in NARROWED for p in f.outputs))}")
    print(f"renamed: {[(f.name, f.remote) for f in functions if f.name != f.remote]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
