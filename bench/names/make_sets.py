#!/usr/bin/env python3
"""Makes the name measurement's files from players.tsv: a rating list of the
real players (FIDE's spellings), a namesake for every third of them and the
sample list's 3,000 made-up players; and one PGN file per set and encoding,
a game per spelling with the player as White and "Anonymous" as Black.

make_sets.py OUT_DIR SAMPLE_LIST
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
out_dir, sample = sys.argv[1], sys.argv[2]
os.makedirs(out_dir, exist_ok=True)

rows = []
with open(os.path.join(here, 'players.tsv'), encoding='utf-8') as f:
    lines = [l.rstrip('\n') for l in f if not l.startswith('#')]
header = lines[0].split('\t')
for line in lines[1:]:
    fields = line.split('\t')
    fields += [''] * (len(header) - len(fields))
    rows.append(dict(zip(header, fields)))

FORENAMES = ['Ivan', 'Anna', 'Peter', 'Maria', 'Sergey', 'Olga', 'Jan', 'Eva']


def list_line(pid, name, fed, sex, title, rating):
    line = f'{pid:<15}{name:<61}{fed:<4}{sex:<4}{title:<5}'
    line = line.ljust(113) + f'{rating:<4}'
    return line.ljust(157) + '\n'


with open(sample, encoding='latin-1') as f:
    sample_lines = f.readlines()
with open(os.path.join(out_dir, 'list.txt'), 'w', encoding='latin-1') as out:
    out.write(sample_lines[0])
    for k, r in enumerate(rows):
        out.write(list_line(r['id'], r['fide'], r['fed'], r['sex'], r['title'], r['rating']))
        if k % 3 == 0:
            surname = r['fide'].split(',')[0]
            out.write(list_line(str(90000000 + k), f'{surname}, {FORENAMES[k % len(FORENAMES)]}',
                                r['fed'], 'M', '', str(int(r['rating']) - 300)))
    out.writelines(sample_lines[1:])


def game(white):
    return f'[Event "Set"]\n[White "{white}"]\n[Black "Anonymous"]\n[Result "*"]\n\n*\n\n'


def write_set(name, spellings, encoding):
    kept = []
    for pid, spelling in spellings:
        try:
            spelling.encode(encoding)
        except UnicodeEncodeError:
            continue
        kept.append((pid, spelling))
    with open(os.path.join(out_dir, name + '.pgn'), 'w', encoding=encoding, newline='') as f:
        for _, spelling in kept:
            f.write(game(spelling))
    with open(os.path.join(out_dir, name + '.ids'), 'w') as f:
        for pid, spelling in kept:
            f.write(f'{pid}\t{spelling}\n')


native = [(r['id'], r['native']) for r in rows if r['native'] and r['native'] != r['fide']]
cyrillic = [(r['id'], r['cyrillic']) for r in rows if r['cyrillic']]
fide = [(r['id'], r['fide']) for r in rows]
write_set('fide', fide, 'ascii')
write_set('native-utf8', native, 'utf-8')
write_set('native-cp1252', native, 'cp1252')
write_set('cyrillic-utf8', cyrillic, 'utf-8')
write_set('cyrillic-cp1251', cyrillic, 'cp1251')
