#!/usr/bin/env python3
"""Checks the library's layers (cmake/layers.txt) on its sources and, given the build
directory, on its objects:

- every source and header under os/ and service/ belongs to a layer;
- no include names a header of a layer listed after the includer's;
- no object uses a symbol defined only in a later layer, and every symbol it uses from an
  earlier layer comes with an include of that layer's headers (no hand-written
  declarations).

check_layers.py SOURCE_DIR [BUILD_DIR [NM]]; --graph prints the layer edges found."""
import glob
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LINE = re.compile(r'^([a-z]+):\s*([^|]*?)\s*\|\s*(\S.*)$')


def read_layers(root):
    path = os.path.join(root, 'cmake', 'layers.txt')
    layers = []
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.startswith('#'):
                continue
            m = LINE.match(line.rstrip('\n'))
            if not m or not m.group(2):
                sys.exit(f'cmake/layers.txt:{n}: expected "name: folder... | reason"')
            layers.append((m.group(1), m.group(2).split()))
    return layers


class Layout:
    def __init__(self, root):
        self.root = root
        self.layers = read_layers(root)
        self.rank = {name: i for i, (name, _) in enumerate(self.layers)}
        self.place = {}
        for name, places in self.layers:
            for p in places:
                self.place[p] = name

    def layer_of(self, rel):
        """The layer of a file: listed itself, or directly in a listed folder."""
        if rel in self.place:
            return self.place[rel]
        return self.place.get(os.path.dirname(rel))

    def resolve(self, includer, name):
        """The repository path an include names, or None for a system header."""
        beside = os.path.join(os.path.dirname(includer), name)
        if os.path.isfile(os.path.join(self.root, beside)):
            return os.path.normpath(beside).replace(os.sep, '/')
        if os.path.isfile(os.path.join(self.root, name)):
            return name
        return None

    def includes(self, rel):
        out = []
        with open(os.path.join(self.root, rel), encoding='utf-8', errors='replace') as f:
            for n, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    target = self.resolve(rel, m.group(1))
                    if target is not None:
                        out.append((n, target))
        return out

    def included_layers(self, rel):
        """The layers whose headers rel includes, directly or through other headers."""
        seen, todo, found = {rel}, [rel], set()
        while todo:
            for _, target in self.includes(todo.pop()):
                layer = self.layer_of(target)
                if layer is not None:
                    found.add(layer)
                if target not in seen:
                    seen.add(target)
                    todo.append(target)
        return found


def library_files(root):
    for top in ('os', 'service'):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def check_includes(lay, errors, edges):
    for rel in library_files(lay.root):
        own = lay.layer_of(rel)
        if own is None:
            errors.append(f'{rel}: in no layer of cmake/layers.txt')
            continue
        for n, target in lay.includes(rel):
            to = lay.layer_of(target)
            if to is None or to == own:
                continue
            edges.add((own, to))
            if lay.rank[to] > lay.rank[own]:
                errors.append(f'{rel}:{n}: {own} includes {target} of {to}, a later layer')


def read_symbols(nm, obj):
    out = subprocess.run([nm, obj], capture_output=True, text=True, check=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == 'U':
            used.add(parts[1])
        elif len(parts) == 3 and parts[1].isupper() and parts[1] != 'U':
            defined.add(parts[2])
    return defined, used


def demangled(symbols):
    try:
        out = subprocess.run(['i686-w64-mingw32-c++filt'], input='\n'.join(symbols),
                             capture_output=True, text=True, check=True).stdout.splitlines()
        return dict(zip(symbols, out))
    except (OSError, subprocess.CalledProcessError):
        return {s: s for s in symbols}


def check_symbols(lay, build, nm, errors, edges):
    objects = {}        # source path -> (layer, defined, used)
    for name, _ in lay.layers:
        for obj in glob.glob(os.path.join(build, 'CMakeFiles', f'lw_layer_{name}.dir', '**', '*.obj'),
                             recursive=True):
            src = obj.split(f'lw_layer_{name}.dir' + os.sep, 1)[1][:-len('.obj')].replace(os.sep, '/')
            if lay.layer_of(src) != name or not os.path.isfile(os.path.join(lay.root, src)):
                continue        # left behind by a source that moved or went: not linked
            objects[src] = (name,) + read_symbols(nm, obj)
    if not objects:
        errors.append(f'{build}: no objects of the layers (build the library first)')
        return
    definers = {}
    for src, (layer, defined, _) in objects.items():
        for sym in defined:
            definers.setdefault(sym, set()).add(layer)
    problems = []
    for src, (own, _, used) in sorted(objects.items()):
        reached = None
        for sym in sorted(used):
            by = definers.get(sym)
            if not by or own in by:
                continue                # the runtime's or the system's, or its own layer's
            low = min(by, key=lambda l: lay.rank[l])
            edges.add((own, low))
            if lay.rank[low] > lay.rank[own]:
                problems.append((src, sym, f'{own} uses {{}} of {low}, a later layer'))
                continue
            if reached is None:
                reached = lay.included_layers(src)
            if not any(l in reached for l in by):
                problems.append((src, sym, f'{own} uses {{}} of {low} without including a header of {low}'))
    names = demangled([sym for _, sym, _ in problems])
    for src, sym, what in problems:
        errors.append(f'{src}: ' + what.format(names.get(sym, sym)))


def main():
    args = [a for a in sys.argv[1:] if a != '--graph']
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..'))
    lay = Layout(root)
    errors, include_edges, symbol_edges = [], set(), set()
    check_includes(lay, errors, include_edges)
    if len(args) > 1:
        check_symbols(lay, os.path.abspath(args[1]), args[2] if len(args) > 2 else 'nm', errors,
                      symbol_edges)
    if '--graph' in sys.argv:
        for title, edges in (('includes', include_edges), ('symbols', symbol_edges)):
            print(f'{title}:')
            for name, _ in lay.layers:
                to = sorted((b for a, b in edges if a == name), key=lambda l: lay.rank[l])
                if to:
                    print(f'  {name} -> {" ".join(to)}')
    for e in errors:
        print(e)
    what = 'includes and symbols' if len(args) > 1 else 'includes'
    print(f'{len(errors)} layer violation(s)' if errors
          else f'layers: {len(lay.layers)} in order, {what} go only downward')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
