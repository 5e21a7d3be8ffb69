#!/usr/bin/env python3
"""The figures of one set: of its names, settled to the right player, settled
right or the right player among the first window's ten rows, settled to a
wrong player.

figures.py SET.ids TAGGED.pgn REVIEW.tsv
"""
import re
import sys

ids_path, tagged_path, review_path = sys.argv[1:4]
expected = [line.rstrip('\n').split('\t') for line in open(ids_path, encoding='utf-8')]
tagged = open(tagged_path, 'rb').read().decode('utf-8', 'replace')
games = [g for g in re.split(r'\n\n(?=\[)', tagged) if '[White ' in g]
review = {}
for line in open(review_path, encoding='utf-8').read().splitlines()[1:]:
    f = line.split('\t')
    review[f[0]] = f[4::2][:10]
right = wrong = offered = 0
misses = []
for (pid, spelling), g in zip(expected, games):
    m = re.search(r'\[WhiteFIDE "(\d+)"\]', g)
    if m:
        if m.group(1) == pid:
            right += 1
        else:
            wrong += 1
            misses.append(f'wrong: {spelling} -> {m.group(1)} (is {pid})')
    elif pid in review.get(spelling, []):
        offered += 1
    else:
        misses.append(f'missed: {spelling}')
n = len(expected)
print(f'{n} names: settled right {100*right/n:.1f} %, right or offered {100*(right+offered)/n:.1f} %, '
      f'wrong {100*wrong/n:.1f} %')
for m in misses:
    print('  ' + m)
