#!/usr/bin/env python3
"""The preview's page, as a browser builds it, and its terminal timeline: the evening session is
played through the real plug-in, its page written, and headless Chromium's DOM of it must hold
every presence of the session in order, exactly as the checked expected log has them, with
nothing loaded from elsewhere; the timeline printed must list the same presences, in its
columns, at the moments of the game's clock.

The expected presences are taken from the expected log kept beside the scenario, not from the
run, so a page that shows what the run sent but the plug-in sent the wrong thing fails too.
"""

import argparse
import html.parser
import os
import re
import shutil
import subprocess
import sys

TEXTS = ('state', 'details', 'largeImageKey', 'largeImageText', 'smallImageKey',
         'smallImageText')
FIELD = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|\S+)')


def unquote(value):
    if value == 'null':
        return ''
    data = bytearray()
    body = value[1:-1]
    index = 0
    while index < len(body):
        if body[index] == '\\' and body[index + 1] == 'x':
            data.append(int(body[index + 2:index + 4], 16))
            index += 4
        elif body[index] == '\\':
            data.extend(body[index + 1].encode('latin-1'))
            index += 2
        else:
            data.extend(body[index].encode('latin-1'))
            index += 1
    return data.decode('utf-8', 'replace')


def expected_presences(path):
    """What Discord shows after the boot and after every tick that sent something: the last
    update of each, as (tick, texts)."""
    shown = []
    tick = 0
    with open(path, encoding='latin-1') as file:
        for line in file:
            line = line.rstrip('\n')
            if line.startswith('tick '):
                tick = int(line.split()[1])
            elif line.startswith('update '):
                fields = dict(FIELD.findall(line))
                owner = 0 if fields['thread'].startswith('worker') else tick
                texts = tuple(unquote(fields[name]) for name in TEXTS)
                if shown and shown[-1][0] == owner:
                    shown[-1] = (owner, texts)
                else:
                    shown.append((owner, texts))
    return shown


class Cards(html.parser.HTMLParser):
    """The presences as the page's DOM shows them: for each change its tick, the card's two
    lines of text and its image placeholders' keys, and the hover texts written beside it
    (which must be the placeholders' own titles)."""

    def __init__(self):
        super().__init__()
        self.cards = []
        self.external = []
        self.capture = None
        self.image = None
        self.titles = []

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        for name in ('src', 'href'):
            if attributes.get(name):
                self.external.append('<%s %s="%s">' % (tag, name, attributes[name]))
        if tag == 'link' or (tag == 'script' and attributes.get('src')):
            self.external.append('<%s>' % tag)
        classes = (attributes.get('class') or '').split()
        if tag == 'li' and 'change' in classes:
            self.cards.append({'tick': int(attributes['data-tick']), 'state': '', 'details': '',
                               'largeImageKey': '', 'largeImageText': '',
                               'smallImageKey': '', 'smallImageText': '', 'titles': {}})
            return
        if not self.cards:
            return
        card = self.cards[-1]
        if tag == 'div' and ('large' in classes or 'small' in classes):
            image = 'large' if 'large' in classes else 'small'
            card[image + 'ImageKey'] = attributes.get('data-key', '')
            card['titles'][image] = attributes.get('title', '')
        elif tag == 'div' and ('details' in classes or 'state' in classes):
            self.capture = 'details' if 'details' in classes else 'state'
        elif tag == 'dd' and attributes.get('data-image') in ('large', 'small'):
            self.image = attributes['data-image']
        elif tag == 'span' and self.image and 'text' in classes:
            self.capture = self.image + 'ImageText'

    def handle_data(self, data):
        if self.capture:
            self.cards[-1][self.capture] += data

    def handle_endtag(self, tag):
        if tag in ('div', 'span'):
            self.capture = None
        if tag == 'dd':
            self.image = None


# Moments of the evening on the game's clock, added up by hand from the scenario's tick values
# (a tick's updates show when it starts): the main menu after 2+2+2+4 seconds of loading, the
# first drive after 220 seconds.
EVENING_MOMENTS = {5: '0:00:10', 11: '0:03:40'}


def image_column(key, text):
    if not key and not text:
        return '\u00b7'
    return '[%s] %s' % (key, text) if text else '[%s]' % key


def check_timeline(output, want):
    """The printed timeline: two lines per presence, details and large image over state and
    small image, in the columns its header names."""
    lines = output.splitlines()
    header = next((index for index, line in enumerate(lines) if line.startswith('TIME ')), None)
    if header is None:
        return ['the timeline has no header line']
    head = lines[header]
    tick_at, text_at, image_at = head.index('TICK'), head.index('DETAILS'), head.index('LARGE')
    rows = lines[header + 1:header + 1 + 2 * len(want)]
    failures = []
    for index, (tick, texts) in enumerate(want):
        first, second = rows[2 * index:2 * index + 2] if len(rows) >= 2 * index + 2 else ('', '')
        state, details, large_key, large_text, small_key, small_text = texts
        got = (first[tick_at:text_at].split(' ')[0], first[text_at:image_at].strip(),
               first[image_at:], second[text_at:image_at].strip(), second[image_at:])
        expected = ('boot' if tick == 0 else str(tick), details or '\u00b7',
                    image_column(large_key, large_text), state or '\u00b7',
                    image_column(small_key, small_text))
        if got != expected:
            failures.append('timeline, presence %d: printed %r, expected %r'
                            % (index + 1, got, expected))
            break
        moment = EVENING_MOMENTS.get(tick)
        if moment and first[:tick_at].strip() != moment:
            failures.append('timeline, tick %d: at %s, expected %s'
                            % (tick, first[:tick_at].strip(), moment))
    return failures


def chromium_dom(chromium, page, profile):
    shutil.rmtree(profile, ignore_errors=True)
    command = [chromium, '--headless', '--disable-gpu', '--no-first-run',
               '--disable-background-networking', '--disable-component-update',
               '--disable-sync', '--user-data-dir=' + profile]
    if os.geteuid() == 0:
        command.append('--no-sandbox')
    command += ['--dump-dom', 'file://' + os.path.abspath(page)]
    try:
        run = subprocess.run(command, capture_output=True, timeout=120)
    except FileNotFoundError:
        sys.exit('%s is not installed (scripts/bootstrap installs chromium)' % chromium)
    if run.returncode != 0 or not run.stdout.strip():
        sys.exit('chromium failed (%d):\n%s' % (run.returncode,
                                                run.stderr.decode('utf-8', 'replace')[-2000:]))
    return run.stdout.decode('utf-8')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--preview', required=True, help='tools/preview/preview.py')
    parser.add_argument('--scenario', required=True)
    parser.add_argument('--expected', required=True, help='the checked log of the scenario')
    parser.add_argument('--work', required=True)
    parser.add_argument('--chromium', default='chromium')
    options, programs = parser.parse_known_args()

    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    page = os.path.join(options.work, 'session.html')
    run = subprocess.run([sys.executable, options.preview, '--scenario', options.scenario,
                          '--html', page, '--work', os.path.join(options.work, 'game')]
                         + programs, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        sys.exit('the preview failed (%d):\n%s%s' % (run.returncode, run.stdout, run.stderr))

    dom = Cards()
    dom.feed(chromium_dom(options.chromium, page, os.path.join(options.work, 'profile')))
    want = expected_presences(options.expected)
    failures = ['the page loads %s from elsewhere' % item for item in dom.external]
    if len(dom.cards) != len(want):
        failures.append('the page shows %d presences, the session has %d'
                        % (len(dom.cards), len(want)))
    for index, (card, (tick, texts)) in enumerate(zip(dom.cards, want), 1):
        if card['tick'] != tick:
            failures.append('presence %d: the page has it at tick %d, the session at tick %d'
                            % (index, card['tick'], tick))
            break
        for name, text in zip(TEXTS, texts):
            if card[name] != text:
                failures.append('presence %d (tick %d), %s: the page shows %r, the session %r'
                                % (index, tick, name, card[name], text))
        for image, title in card['titles'].items():
            if title != card[image + 'ImageText']:
                failures.append('presence %d (tick %d): the %s image\'s title is %r, its hover '
                                'text %r' % (index, tick, image, title,
                                             card[image + 'ImageText']))
        if failures:
            break
    failures += check_timeline(run.stdout, want)
    for failure in failures:
        print(failure)
    if not failures:
        print('%d presences, each in the page and in the timeline' % len(want))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
