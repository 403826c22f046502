#!/usr/bin/env python3
"""Fails when a source under service/ or os/ includes a header of a family that
cmake/family_edges.txt does not allow it to include."""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
EDGES = os.path.join(ROOT, 'cmake', 'family_edges.txt')
UMBRELLA = 'os/core/os_layer.h'
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def family_of(rel):
    parts = rel.split('/')
    if parts[0] == 'service':
        return 'service'
    if parts[0] == 'os' and len(parts) > 2:
        return parts[1]
    return None


def read_edges():
    allowed = {}
    with open(EDGES, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            name, sep, rest = line.partition(':')
            if not sep:
                sys.exit(f'{EDGES}:{n}: expected "family: allowed..."')
            allowed[name.strip()] = set(rest.split()) | {name.strip()}
    return allowed


def main():
    allowed = read_edges()
    errors = []
    for top in ('service', 'os'):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, ROOT).replace(os.sep, '/')
                if rel == UMBRELLA:     # the callers' header: it includes every family
                    continue
                fam = family_of(rel)
                if fam not in allowed:
                    errors.append(f'{rel}: family "{fam}" is not in {os.path.relpath(EDGES, ROOT)}')
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        # A name beside the including file is that folder's own header.
                        if os.path.exists(os.path.join(dirpath, target)):
                            target = os.path.relpath(os.path.join(dirpath, target), ROOT).replace(os.sep, '/')
                        if target == UMBRELLA:
                            errors.append(f'{rel}:{n}: includes the umbrella {UMBRELLA}; '
                                          'include the headers of the families it calls')
                            continue
                        to = family_of(target)
                        if to is not None and to not in allowed[fam]:
                            errors.append(f'{rel}:{n}: {fam} may not include {target} ({to}); '
                                          f'allowed: {" ".join(sorted(allowed[fam]))}')
    for e in errors:
        print(e)
    print(f'{len(errors)} include edge(s) off the list' if errors else 'include edges: all on the list')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
