#!/usr/bin/env python3
"""Where a .wasm's bytes go, by function, from its name section (not a test: nothing is judged).

    bench/web/wasm_sizes.py FILE.wasm [--top N] [--group]

The build must keep the names: link with --profiling-funcs (a build of its own, since that
keeps them in the file). Each function's body size comes from the code section; --group adds
them up by kind (the C++ library's streams, locales, CLI11, ours by namespace, asyncify, ...).
Also given: each section's size, and the data section's share.
"""
import subprocess
import sys
from collections import defaultdict


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def sections(data):
    at = 8
    while at < len(data):
        kind = data[at]
        size, body = leb(data, at + 1)
        yield kind, data[body:body + size], at, body + size
        at = body + size


SECTION_NAMES = {0: 'custom', 1: 'type', 2: 'import', 3: 'function', 4: 'table', 5: 'memory',
                 6: 'global', 7: 'export', 8: 'start', 9: 'element', 10: 'code', 11: 'data',
                 12: 'datacount', 13: 'tag'}


def imported_functions(body):
    count, at = leb(body, 0)
    functions = 0
    for _ in range(count):
        for _ in range(2):
            length, at = leb(body, at)
            at += length
        kind = body[at]
        at += 1
        if kind == 0:
            _, at = leb(body, at)
            functions += 1
        elif kind == 1:
            at += 1
            flags, at = leb(body, at)
            _, at = leb(body, at)
            if flags & 1:
                _, at = leb(body, at)
        elif kind == 2:
            flags, at = leb(body, at)
            _, at = leb(body, at)
            if flags & 1:
                _, at = leb(body, at)
        elif kind == 3:
            at += 2
        elif kind == 4:
            at += 1
            _, at = leb(body, at)
    return functions


def body_sizes(body):
    count, at = leb(body, 0)
    sizes = []
    for _ in range(count):
        size, start = leb(body, at)
        sizes.append(start + size - at)
        at = start + size
    return sizes


def function_names(body):
    names = {}
    at = 0
    while at < len(body):
        kind = body[at]
        size, start = leb(body, at + 1)
        if kind == 1:
            count, p = leb(body, start)
            for _ in range(count):
                index, p = leb(body, p)
                length, p = leb(body, p)
                names[index] = body[p:p + length].decode('utf-8', 'replace')
                p += length
        at = start + size
    return names


def demangle(names):
    out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True)
    if out.returncode != 0:
        return names
    lines = out.stdout.split('\n')
    return lines[:len(names)] if len(lines) >= len(names) else names


GROUPS = [
    ('asyncify', ('asyncify',)),
    ('CLI11', ('CLI::',)),
    ('iostreams', ('basic_ostream', 'basic_istream', 'basic_ios', 'basic_streambuf',
                   'basic_stringbuf', 'basic_filebuf', 'basic_iostream', 'basic_stringstream',
                   'basic_ostringstream', 'basic_istringstream', 'ios_base', '__stdoutbuf',
                   '__stdinbuf', 'ostreambuf_iterator', 'istreambuf_iterator', 'std::__2::cout',
                   'std::__2::cerr', 'DoIOSInit', 'std::__2::endl', 'std::__2::flush')),
    ('locale', ('locale', 'ctype', 'codecvt', 'num_put', 'num_get', 'numpunct', 'moneypunct',
                'money_get', 'money_put', 'time_get', 'time_put', 'collate', 'messages',
                '__num_', '__time_', '__money', 'facet')),
    ('filesystem', ('__fs::filesystem',)),
    ('exceptions', ('__cxa', '__cxxabiv1', '_Unwind', 'exception', 'invoke_')),
    ('std::string', ('basic_string',)),
    ('std other', ('std::',)),
    ('host::', ('host::',)),
    ('platform::', ('platform::',)),
    ('blocksmoke::', ('blocksmoke::',)),
    ('cheerfire::', ('cheerfire::',)),
    ('bannershow::', ('bannershow::',)),
    ('libc', ('printf', 'scanf', 'strto', 'dlmalloc', 'emmalloc', 'malloc', 'free', 'mem',
              'str', 'fmt_', 'pop_arg', '__stdio', '__fwrite', 'fwrite', 'fputs', 'sn', 'vf',
              'wc', 'mbr', 'mbs', '__lock', '__unlock')),
]


def group_of(name):
    for group, keys in GROUPS:
        if any(key in name for key in keys):
            return group
    return 'other'


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    path = args[0]
    top = int(args[args.index('--top') + 1]) if '--top' in args else 40
    data = open(path, 'rb').read()
    imported = 0
    sizes = []
    names = {}
    print(f'{path}: {len(data)} bytes')
    for kind, body, start, end in sections(data):
        label = SECTION_NAMES.get(kind, str(kind))
        if kind == 0:
            length, p = leb(body, 0)
            custom = body[p:p + length].decode()
            label += ' ' + custom
            if custom == 'name':
                names = function_names(body[p + length:])
        print(f'  section {label}: {end - start} bytes')
        if kind == 2:
            imported = imported_functions(body)
        elif kind == 10:
            sizes = body_sizes(body)
    if not names:
        print('  no name section: link with --profiling-funcs')
    ordered = list(range(len(sizes)))
    raw = [names.get(imported + i, f'function {imported + i}') for i in ordered]
    shown = demangle(raw)
    total = sum(sizes)
    print(f'  {len(sizes)} functions, {total} bytes of code')
    if '--group' in args:
        by_group = defaultdict(lambda: [0, 0])
        for name, size in zip(shown, sizes):
            entry = by_group[group_of(name)]
            entry[0] += size
            entry[1] += 1
        for group, (size, count) in sorted(by_group.items(), key=lambda g: -g[1][0]):
            print(f'  {size:8d} {100 * size / total:5.1f} %  {count:5d} functions  {group}')
    for size, name in sorted(zip(sizes, shown), reverse=True)[:top]:
        print(f'  {size:8d}  {name[:160]}')


main()
