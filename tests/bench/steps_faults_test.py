#!/usr/bin/env python3
"""What bench/wine/steps.py finds wrong in tick_steps.exe's rows, and how it reads
bench/tick_targets.conf: each kind of fault in a small table of one path's two rows, named by
its row, and the targets' limits taken as inclusive."""
import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, 'bench', 'wine'))
import steps  # noqa: E402

STEADY = ('free roam', 'longest', 'steady')
CHANGING = ('free roam', 'longest', 'changing')
TARGETS = steps.Targets(check=True, steady_ratio=2.0, steady_most=500, changing=3000)


def tables():
    """A run that is whole and within the targets: the plug-in 300 and 2,000 instructions over
    a floor of 200, both calling the game 7 times at the same places."""
    plugin = {STEADY: steps.Row(300, 290, 10, 3, 7, '1A2B3C4D', 0, 0),
              CHANGING: steps.Row(2000, 1900, 100, 3, 7, '1A2B3C4D', 1, 0)}
    floor = {STEADY: steps.Row(200, 200, 0, 3, 7, '1A2B3C4D', 0, 0),
             CHANGING: steps.Row(200, 200, 0, 3, 7, '1A2B3C4D', 0, 0)}
    return [STEADY, CHANGING], plugin, floor


def change(build, key, **fields):
    def apply(listed, plugin, floor):
        rows = plugin if build == 'plugin' else floor
        rows[key] = rows[key]._replace(**fields)
    return apply


def drop(build, key):
    def apply(listed, plugin, floor):
        del (plugin if build == 'plugin' else floor)[key]
    return apply


def both(first, second):
    def apply(listed, plugin, floor):
        first(listed, plugin, floor)
        second(listed, plugin, floor)
    return apply


def no_rows(listed, plugin, floor):
    listed.clear()


# (what is wrong, how the run is changed, targets given, the one fault expected or None)
CASES = [
    ('nothing', None, TARGETS, None),
    ('nothing, no targets', None, None, None),
    ('steady exactly at the ratio', change('plugin', STEADY, counted=400), TARGETS, None),
    ('changing exactly at the limit', change('plugin', CHANGING, counted=3000), TARGETS, None),
    ('changing over the limit for inputs left unchecked', change('plugin', CHANGING, counted=3001),
     TARGETS._replace(changing_unchecked=('longest',)), None),
    ('steady over the limit for inputs left unchecked for changing only',
     change('plugin', STEADY, counted=401), TARGETS._replace(changing_unchecked=('longest',)),
     'free roam, longest, steady: 401 instructions, 2.00x the floor\'s 200, over 2x'),
    ('steady just over the ratio', change('plugin', STEADY, counted=401), TARGETS,
     'free roam, longest, steady: 401 instructions, 2.00x the floor\'s 200, over 2x'),
    ('steady over the ratio of a smaller floor', change('floor', STEADY, counted=149), TARGETS,
     'free roam, longest, steady: 300 instructions, 2.01x the floor\'s 149, over 2x'),
    ('steady exactly at the cap', both(change('floor', STEADY, counted=260),
                                       change('plugin', STEADY, counted=500)), TARGETS, None),
    ('steady over the cap within the ratio', both(change('floor', STEADY, counted=260),
                                                  change('plugin', STEADY, counted=501)),
     TARGETS, 'free roam, longest, steady: 501 instructions, over 500'),
    ('changing just over the limit', change('plugin', CHANGING, counted=3001), TARGETS,
     'free roam, longest, changing: 3001 instructions, over 3000'),
    ('over both, targets not given', change('plugin', CHANGING, counted=9000), None, None),
    ('the plug-in\'s row missing', drop('plugin', CHANGING), TARGETS,
     'free roam, longest, changing: no line from tarvesk.asi'),
    ('the floor\'s row missing', drop('floor', STEADY), TARGETS,
     'free roam, longest, steady: no line from the floor'),
    ('no rows listed', no_rows, TARGETS, 'tick_steps.exe --list named no rows'),
    ('the floor called other routines', change('floor', STEADY, signature='1A2B3C4E'), TARGETS,
     'free roam, longest, steady: the floor called the game otherwise (7 calls 1A2B3C4E) than '
     'tarvesk.asi (7 calls 1A2B3C4D)'),
    ('the floor called the game once more', change('floor', CHANGING, calls=8), TARGETS,
     'free roam, longest, changing: the floor called the game otherwise (8 calls 1A2B3C4D) '
     'than tarvesk.asi (7 calls 1A2B3C4D)'),
    ('ticks of one row called differently', change('plugin', STEADY, signature='1A2B3C4D*'),
     TARGETS, 'free roam, longest, steady: the measured ticks of tarvesk.asi did not all call '
     'the game alike'),
    ('calls ran unstepped', change('floor', CHANGING, unstepped=2), TARGETS,
     'free roam, longest, changing: 2 calls of the floor ran uncounted'),
    ('nothing counted', change('plugin', STEADY, counted=0), TARGETS,
     'free roam, longest, steady: tarvesk.asi counted no instructions'),
    ('the steady tick sent', change('plugin', STEADY, updates=1), TARGETS,
     'free roam, longest, steady: the steady tick sent 1 updates'),
    ('the changing tick sent nothing', change('plugin', CHANGING, updates=0), TARGETS,
     'free roam, longest, changing: the changing tick sent nothing'),
]


class FaultsTest(unittest.TestCase):
    def test_each_fault_is_one_line_naming_its_row(self):
        for what, mutate, targets, expected in CASES:
            with self.subTest(what):
                listed, plugin, floor = tables()
                if mutate:
                    mutate(listed, plugin, floor)
                found = steps.faults(listed, plugin, floor, targets)
                self.assertEqual(found, [] if expected is None else [expected])

    def test_reads_rows_as_tick_steps_prints_them(self):
        text = ('free roam\tlongest\tsteady\t300\t290\t10\t3\t7\t1A2B3C4D*\t0\t0\n'
                '\n'
                'free roam\tlongest\tchanging\t2000\t1900\n')
        rows, unreadable = steps.parse_rows(text)
        self.assertEqual(rows, {STEADY: steps.Row(300, 290, 10, 3, 7, '1A2B3C4D*', 0, 0)})
        self.assertEqual(unreadable, ['free roam\tlongest\tchanging\t2000\t1900'])
        self.assertEqual(steps.parse_listed('a\tb\tsteady\n\nc\td\tchanging\n'),
                         [('a', 'b', 'steady'), ('c', 'd', 'changing')])


BODY = 'steady_ratio = 2.5  # a note\nsteady_most = 450\nchanging = 2800\n'

# (targets file, what it reads as, or None when it must be refused)
TARGET_FILES = [
    ('# targets\n\ncheck = on\n' + BODY, steps.Targets(True, 2.5, 450, 2800)),
    ('check = off\n' + BODY, steps.Targets(False, 2.5, 450, 2800)),
    ('check = on\n' + BODY + 'changing_unchecked = latin1,  latin1-mixed\n',
     steps.Targets(True, 2.5, 450, 2800, ('latin1', 'latin1-mixed'))),
    ('check = yes\n' + BODY, None),
    (BODY, None),
    ('check = on\nsteady_ratio = 2.0\nchanging = 3000\n', None),
    ('check = on\n' + BODY + 'steady = 400\n', None),
    ('check = on\n' + BODY + 'changing\n', None),
    ('check = on\n' + BODY.replace('2800', 'many'), None),
]


class UncheckedTest(unittest.TestCase):
    def test_lists_only_the_unchecked_inputs_changing_rows_over_the_limit(self):
        listed, plugin, _ = tables()
        targets = TARGETS._replace(changing_unchecked=('longest',))
        self.assertEqual(steps.unchecked_overs(listed, plugin, targets), [])
        plugin[CHANGING] = plugin[CHANGING]._replace(counted=3001)
        self.assertEqual(steps.unchecked_overs(listed, plugin, targets),
                         ['free roam, longest, changing: 3001 instructions, over 3000 '
                          '(changing_unchecked)'])
        self.assertEqual(steps.unchecked_overs(listed, plugin, TARGETS), [])


class TargetsTest(unittest.TestCase):
    def test_reads_or_refuses(self):
        for text, expected in TARGET_FILES:
            with self.subTest(text), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, 'targets.conf')
                with open(path, 'w') as file:
                    file.write(text)
                if expected is None:
                    self.assertRaises(ValueError, steps.read_targets, path)
                else:
                    self.assertEqual(steps.read_targets(path), expected)

    def test_the_repository_file_reads(self):
        targets = steps.read_targets()
        self.assertGreater(targets.steady_ratio, 1)
        self.assertGreater(targets.changing, 0)


if __name__ == '__main__':
    unittest.main()
