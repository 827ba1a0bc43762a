#!/usr/bin/env python3
"""The preview's page, as a browser lays it out, and its terminal timeline: the evening session
is played through the real plug-in and its page written; headless Chromium opens it as phones
(390 and 320 px, the viewport tag honoured) and as a desktop (1280 px). At each width the DOM
must hold every presence of the session in order, exactly as the checked expected log has them,
with nothing loaded from elsewhere, and the layout must fit: the document no wider than the
window, every card inside it, the timeline above the card on a phone and beside it on the
desktop, each line cut with an ellipsis holding its full text as its title and in the texts
beside the card, the small image's letters readable and its tile set apart from the large
one's, its key shown on hover. The timeline printed must list the same presences, in its columns, at the
moments of the game's clock.

The expected presences are taken from the expected log kept beside the scenario, not from the
run, so a page that shows what the run sent but the plug-in sent the wrong thing fails too.

With --fixture LOG the page is made from a recorded log instead (no game is played), one with
texts that are not UTF-8: each must read as the browser's own UTF-8 decoder reads its bytes
(and as FIXTURE_TEXTS says), and be marked on the card.
"""

import argparse
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'preview'))
import html_page  # noqa: E402
import presence_log  # noqa: E402
import timeline  # noqa: E402
from headless_page import Browser, BrowserError  # noqa: E402

TEXTS = ('state', 'details', 'largeImageKey', 'largeImageText', 'smallImageKey',
         'smallImageText')
FIELD = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|\S+)')


def unquote_bytes(value):
    if value == 'null':
        return b''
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
    return bytes(data)


def unquote(value):
    """The text as Discord reads the bytes: UTF-8, a bad byte as U+FFFD."""
    return unquote_bytes(value).decode('utf-8', 'replace')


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


# The widths the page must read well at: phones, as they lay out (the viewport tag honoured),
# the smallest of them 320 px wide, and a desktop window; and whether the evening's longest
# lines ("Cost to State: 61,200 (Cops Disabled: 7)") are longer than the card is wide there.
WIDTHS = (('phone', 390, 844, True, False), ('phone', 320, 640, True, True),
          ('desktop', 1280, 900, False, True))

# What the browser measures of the laid-out page, in page coordinates.
LAYOUT = r'''(() => {
  const box = element => {
    const r = element.getBoundingClientRect();
    return [r.left, r.top + scrollY, r.right, r.bottom + scrollY];
  };
  const style = element => getComputedStyle(element);
  const changes = [...document.querySelectorAll('li.change')].map(li => {
    const small = li.querySelector('.card .small');
    const large = li.querySelector('.card .large');
    const full = {};
    li.querySelectorAll('.texts dd[data-line]').forEach(dd => {
      full[dd.dataset.line] = dd.textContent;
    });
    return {
      tick: Number(li.dataset.tick),
      when: box(li.querySelector('.when')), card: box(li.querySelector('.card')),
      texts: box(li.querySelector('.texts')),
      lines: [...li.querySelectorAll('.card .lines > div')].map(line => ({
        name: line.classList[0], text: line.textContent, title: line.getAttribute('title'),
        cut: line.scrollWidth > line.clientWidth, overflow: style(line).textOverflow,
        wrap: style(line).whiteSpace})),
      full,
      small: small && {key: small.dataset.key, label: small.textContent,
                       size: parseFloat(style(small).fontSize), colour: style(small).color,
                       background: style(small).backgroundColor, box: box(small)},
      large: large && {background: style(large).backgroundColor},
      warning: (li.querySelector('.card .warning') || {}).textContent || '',
      invalid: [...li.querySelectorAll('.card .lines .invalid, .texts dd.invalid')].map(
          element => element.dataset.line || element.dataset.image || element.classList[0]),
    };
  });
  return JSON.stringify({width: innerWidth, documentWidth: document.documentElement.scrollWidth,
                         bodyWidth: document.body.scrollWidth, changes});
})()'''


def luminance(css):
    """The relative luminance of an rgb() or rgba() colour, as contrast ratios use it."""
    red, green, blue = (int(part) / 255.0 for part in re.findall(r'[\d.]+', css)[:3])

    def linear(value):
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue)


def contrast(first, second):
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def check_layout(where_page, name, width, layout):
    """That the page fits its window of width px and reads as a card does (name: phone or
    desktop); the failures, and the number of lines the card cut."""
    failures = []
    # A phone lays a page out 980 px wide and shrinks it unless its viewport tag says otherwise.
    if layout['width'] != width:
        failures.append('%s: the page is laid out %d px wide' % (where_page, layout['width']))
    if layout['documentWidth'] > width or layout['bodyWidth'] > width:
        failures.append('%s: the document is %d px wide (body %d px) in a %d px window'
                        % (where_page, layout['documentWidth'], layout['bodyWidth'], width))
    cut = 0
    for index, change in enumerate(layout['changes'], 1):
        where = '%s, presence %d (tick %d)' % (where_page, index, change['tick'])
        for part in ('when', 'card', 'texts'):
            left, _, right, _ = change[part]
            if left < 0 or right > width + 0.5:
                failures.append('%s: its %s spans %.0f to %.0f px of %d' % (where, part, left,
                                                                            right, width))
        when, card, texts = change['when'], change['card'], change['texts']
        if name == 'phone' and not when[3] <= card[1] <= card[3] <= texts[1]:
            failures.append('%s: not timeline, card and texts one above the other: %s'
                            % (where, [when, card, texts]))
        if name == 'desktop' and not (when[2] <= card[0] and card[2] <= texts[0]):
            failures.append('%s: not timeline, card and texts side by side: %s'
                            % (where, [when, card, texts]))
        for line in change['lines']:
            if line['overflow'] != 'ellipsis' or line['wrap'] != 'nowrap':
                failures.append('%s: the %s line is drawn %s, %s, not on one line with an '
                                'ellipsis' % (where, line['name'], line['wrap'],
                                              line['overflow']))
            if line['name'] not in ('details', 'state'):
                continue
            if line['title'] != line['text']:
                failures.append('%s: the %s line %r has the title %r'
                                % (where, line['name'], line['text'], line['title']))
            if change['full'].get(line['name']) != line['text']:
                failures.append('%s: the %s line %r is written out beside the card as %r'
                                % (where, line['name'], line['text'],
                                   change['full'].get(line['name'])))
            cut += line['cut']
        small = change['small']
        if small:
            if small['size'] < 10 or not 1 <= len(small['label']) <= 3:
                failures.append('%s: the small image reads %r at %.1f px' % (
                    where, small['label'], small['size']))
            if contrast(small['colour'], small['background']) < 4.5:
                failures.append('%s: the small image\'s letters %s on %s are too faint'
                                % (where, small['colour'], small['background']))
            if contrast(small['background'], change['large']['background']) < 2:
                failures.append('%s: the small image %s does not stand out from the large one '
                                '%s' % (where, small['background'],
                                        change['large']['background']))
        if failures:
            break
    return failures, cut


def check_hover(browser, name, width):
    """The small image's key, shown when the pointer is on it (a phone: when it is tapped)."""
    found = browser.evaluate('''(() => {
        const small = document.querySelector('.card .small');
        if (!small) return null;
        small.scrollIntoView({block: 'center'});
        const r = small.getBoundingClientRect();
        return [small.dataset.key, r.left + r.width / 2, r.top + r.height / 2];
    })()''')
    if found is None:
        return ['%s, %d px: the session shows no small image' % (name, width)]
    key, x, y = found
    if name == 'phone':
        browser.evaluate("document.querySelector('.card .small').focus()")
    else:
        browser.call('Input.dispatchMouseEvent', {'type': 'mouseMoved', 'x': x, 'y': y})
    shown = browser.evaluate(
        "getComputedStyle(document.querySelector('.card .small'), '::after').content")
    if shown != json.dumps(key):
        return ['%s, %d px: on the small image %s the page shows %s' % (name, width, key, shown)]
    return []


def check_presences(dom, want):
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
    return failures


# The fixture's texts as Discord reads them, by tick and field; each field listed here holds
# bytes that are not UTF-8, and only those. One U+FFFD stands for each maximal ill-formed
# subsequence: the lone lead C3 at the end, the overlong C0 AF (two), the surrogate ED A0 80
# (three), the Latin-1 E9.
FIXTURE_TEXTS = {
    1: ({'smallImageText': 'Lamborghini Murci\u00e9lago'}, set()),
    2: ({'smallImageText': 'Lamborghini Murci\ufffdlago'}, {'smallImageText'}),
    3: ({'state': 'Cut \ufffd', 'details': '\ufffd\ufffd overlong',
         'largeImageText': '\ufffd\ufffd\ufffd surrogate'}, {'state', 'details', 'largeImageText'}),
}
INVALID_MARKS = {'state': 'state', 'details': 'details', 'largeImageText': 'large',
                 'smallImageText': 'small'}


def check_fixture(browser, dom, layout, fixture):
    """The page made from a log with texts that are not UTF-8."""
    failures = []
    raw = {}
    for text in open(fixture, encoding='latin-1'):
        if text.startswith('tick '):
            tick = int(text.split()[1])
        elif text.startswith('update thread=main'):
            raw[tick] = {name: unquote_bytes(value) for name, value in FIELD.findall(text)
                         if name in TEXTS}
    cards = {card['tick']: card for card in dom.cards}
    changes = {change['tick']: change for change in layout['changes']}
    for tick, (texts, invalid) in sorted(FIXTURE_TEXTS.items()):
        if tick not in cards:
            failures.append('tick %d: not on the page' % tick)
            continue
        for name, text in texts.items():
            # The browser's own decoder is what Discord's client reads with.
            decoded = browser.evaluate('new TextDecoder().decode(new Uint8Array(%s))'
                                       % json.dumps(list(raw[tick][name])))
            if decoded != text:
                failures.append('tick %d, %s: the browser decodes %r, the table says %r'
                                % (tick, name, decoded, text))
            if cards[tick][name] != text:
                failures.append('tick %d, %s: the page shows %r, not %r'
                                % (tick, name, cards[tick][name], text))
        marked = set(changes[tick]['invalid'])
        want = {INVALID_MARKS[name] for name in invalid}
        if marked != want:
            failures.append('tick %d: marked as not UTF-8: %s, not %s'
                            % (tick, sorted(marked), sorted(want)))
        if bool(changes[tick]['warning']) != bool(invalid):
            failures.append('tick %d: the card says %r' % (tick, changes[tick]['warning']))
    return failures


def fixture_page(fixture, page):
    log = presence_log.read(fixture)
    entries = timeline.changes(log, timeline.Clock([]))
    html_page.write(page, entries, 'Texts that are not UTF-8', 'Need for Speed: Carbon')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--preview', help='tools/preview/preview.py')
    parser.add_argument('--scenario')
    parser.add_argument('--expected', help='the checked log of the scenario')
    parser.add_argument('--fixture', help='a recorded log to make the page of, playing nothing')
    parser.add_argument('--work', required=True)
    parser.add_argument('--chromium', default='chromium')
    parser.add_argument('--screenshots', metavar='DIR',
                        help='also keep the page as PNGs at each width, for a person to look at')
    options, programs = parser.parse_known_args()

    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    page = os.path.join(options.work, 'session.html')
    if options.fixture:
        fixture_page(options.fixture, page)
        want = expected_presences(options.fixture)
    else:
        run = subprocess.run([sys.executable, options.preview, '--scenario', options.scenario,
                              '--html', page, '--work', os.path.join(options.work, 'game')]
                             + programs, capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            sys.exit('the preview failed (%d):\n%s%s' % (run.returncode, run.stdout, run.stderr))
        want = expected_presences(options.expected)

    failures = []
    try:
        with Browser(options.chromium, os.path.join(options.work, 'profile')) as browser:
            for name, width, height, mobile, cuts in WIDTHS:
                browser.open('file://' + os.path.abspath(page), width, height, mobile)
                dom = Cards()
                dom.feed(browser.evaluate('document.documentElement.outerHTML'))
                layout = json.loads(browser.evaluate(LAYOUT))
                found = ['%s, %d px: %s' % (name, width, failure)
                         for failure in check_presences(dom, want)]
                fits, cut = check_layout('%s, %d px' % (name, width), name, width, layout)
                found += fits
                if options.fixture:
                    found += ['%s, %d px: %s' % (name, width, failure)
                              for failure in check_fixture(browser, dom, layout,
                                                           options.fixture)]
                else:
                    found += check_hover(browser, name, width)
                    if cuts and not cut:
                        found.append('%s, %d px: no line of the evening is cut'
                                     % (name, width))
                if options.screenshots:
                    os.makedirs(options.screenshots, exist_ok=True)
                    browser.evaluate('scrollTo(0, 0)')
                    browser.screenshot(os.path.join(options.screenshots, '%s-%d.png'
                                                    % (name, width)))
                failures += found
                print('%s, %d px: %d presences, %d lines cut with an ellipsis%s'
                      % (name, width, len(dom.cards), cut, '' if found else ', all fit'))
    except BrowserError as error:
        sys.exit(str(error))
    if not options.fixture:
        failures += check_timeline(run.stdout, want)
    for failure in failures:
        print(failure)
    if not failures:
        print('%d presences, each in the page at every width%s'
              % (len(want), '' if options.fixture else ' and in the timeline'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
