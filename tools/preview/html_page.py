"""A self-contained page that shows each presence of a session as Discord's activity card,
with the session's timeline beside it. No scripts, fonts or images from elsewhere: the images
the Discord application would show are placeholders labelled with their keys."""

import hashlib
import html

from timeline import clock_text, elapsed_text, whole_seconds

# The parts of the card, as the timeline names what changed.
PARTS = (('details', ('details',)), ('state', ('state',)),
         ('large image', ('largeImageKey', 'largeImageText')),
         ('small image', ('smallImageKey', 'smallImageText')))

STYLE = """
* { box-sizing: border-box; }
body { margin: 0; padding: 24px; background: #1e1f22; color: #dbdee1;
       font: 14px/1.3 "gg sans", "Noto Sans", "Helvetica Neue", Helvetica, Arial, sans-serif; }
h1 { font-size: 20px; color: #f2f3f5; margin: 0 0 4px; }
p.summary { margin: 0 0 20px; color: #b5bac1; }
ol.timeline { list-style: none; margin: 0; padding: 0; }
li.change { display: grid; grid-template-columns: 170px 380px 1fr; gap: 16px; align-items: start;
            padding: 10px 0; border-top: 1px solid #3f4147; }
.when { color: #b5bac1; font-variant-numeric: tabular-nums; position: relative;
        padding-left: 18px; border-left: 2px solid #4e5058; min-height: 100%; }
.when::before { content: ""; position: absolute; left: -7px; top: 3px; width: 12px;
                height: 12px; border-radius: 50%; background: #5865f2; }
.when .what { font-size: 12px; color: #f0b232; margin-top: 4px; }
.when .time { color: #f2f3f5; font-weight: 600; font-size: 15px; }
.when .tick, .when .updates { font-size: 12px; }
.card { background: #2b2d31; border-radius: 8px; padding: 12px 14px; width: 380px; }
.card .header { font-size: 12px; font-weight: 700; color: #b5bac1; letter-spacing: .02em;
                text-transform: uppercase; margin-bottom: 8px; }
.card .body { display: flex; gap: 12px; align-items: center; }
.assets { position: relative; width: 88px; height: 88px; flex: none; }
.large { width: 88px; height: 88px; border-radius: 8px; display: flex; align-items: center;
         justify-content: center; text-align: center; padding: 4px; font: 600 10px/1.15 monospace;
         color: #fff; overflow-wrap: anywhere; text-shadow: 0 1px 2px rgba(0,0,0,.6); }
.large.none { background: #383a40; color: #80848e; }
.small { position: absolute; right: -6px; bottom: -6px; width: 32px; height: 32px;
         border-radius: 50%; border: 3px solid #2b2d31; display: flex; align-items: center;
         justify-content: center; font: 700 7px/1 monospace; color: #fff; overflow: hidden;
         text-align: center; word-break: break-all; }
.lines { min-width: 0; }
.lines div { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; max-width: 250px; }
.name { color: #f2f3f5; font-weight: 600; }
.elapsed { color: #b5bac1; font-variant-numeric: tabular-nums; }
.hovers { font-size: 12px; color: #b5bac1; }
.hovers dt { color: #80848e; text-transform: uppercase; font-size: 11px; margin-top: 4px; }
.hovers dd { margin: 0; color: #dbdee1; font-family: monospace; }
.hovers .text { font-family: inherit; }
.hovers dt.changed { color: #f0b232; }
"""


def colour(key):
    hue = int(hashlib.sha1(key.encode('latin-1')).hexdigest()[:4], 16) % 360
    return 'hsl(%d, 45%%, 38%%)' % hue


def text(value):
    return html.escape(value or '', quote=True)


def key_label(key):
    """A key as a label that may break after its underscores, not inside its words."""
    return text(key).replace('_', '_<wbr>')


def badge(key):
    """The small image's label: its key without the "car_" every car key starts with."""
    return key[4:] if key.startswith('car_') else key


def card(entry, app_name):
    large_key = entry['largeImageKey'] or ''
    small_key = entry['smallImageKey'] or ''
    large_text = entry['largeImageText'] or ''
    small_text = entry['smallImageText'] or ''
    parts = ['<div class="card"><div class="header">Playing a Game</div><div class="body">']
    parts.append('<div class="assets">')
    if large_key:
        parts.append('<div class="large" data-key="%s" title="%s" style="background:%s">%s</div>'
                     % (text(large_key), text(large_text), colour(large_key), key_label(large_key)))
    else:
        parts.append('<div class="large none" data-key="" title="%s">no image</div>'
                     % text(large_text))
    if small_key:
        parts.append('<div class="small" data-key="%s" title="%s" style="background:%s">%s</div>'
                     % (text(small_key), text(small_text), colour(small_key),
                        key_label(badge(small_key))))
    parts.append('</div><div class="lines">')
    parts.append('<div class="name">%s</div>' % text(app_name))
    if entry['details']:
        parts.append('<div class="details">%s</div>' % text(entry['details']))
    if entry['state']:
        parts.append('<div class="state">%s</div>' % text(entry['state']))
    if entry.started:
        parts.append('<div class="elapsed">%s</div>' % text(elapsed_text(entry.time)))
    parts.append('</div></div></div>')
    return ''.join(parts)


def hovers(entry):
    """What a pointer on each image would show, written out since a page cannot be hovered
    in a screenshot; the changed ones marked."""
    rows = []
    for label, image, key_field, text_field in (
            ('Large image', 'large', 'largeImageKey', 'largeImageText'),
            ('Small image', 'small', 'smallImageKey', 'smallImageText')):
        key = entry[key_field] or ''
        hover = entry[text_field] or ''
        mark = ' class="changed"' if {key_field, text_field} & entry.changed else ''
        rows.append('<dt%s>%s</dt><dd data-image="%s"><span class="key">%s</span>%s</dd>'
                    % (mark, label, image, text(key) if key else '(none)',
                       ' &mdash; <span class="text">%s</span>' % text(hover) if hover else ''))
    return '<dl class="hovers">%s</dl>' % ''.join(rows)


def page(entries, title, app_name, length=None):
    updates = sum(entry.updates for entry in entries)
    span = length if length is not None else (entries[-1].time if entries else 0.0)
    tenths = not whole_seconds(entries)
    out = ['<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">',
           '<title>%s</title><style>%s</style></head><body>' % (text(title), STYLE),
           '<h1>%s</h1>' % text(title),
           '<p class="summary">%d changes of the presence, %d Discord updates, over %s of game '
           'time since boot.</p>' % (len(entries), updates, clock_text(span, tenths)),
           '<ol class="timeline">']
    for index, entry in enumerate(entries):
        tick = 'boot' if entry.tick == 0 else 'tick %d' % entry.tick
        out.append('<li class="change" id="change-%d" data-tick="%d">' % (index + 1, entry.tick))
        what = [name for name, fields in PARTS if entry.changed & set(fields)]
        out.append('<div class="when"><div class="time">%s</div><div class="tick">%s</div>'
                   '<div class="updates">%d update%s</div><div class="what">%s</div></div>'
                   % (clock_text(entry.time, tenths), tick, entry.updates,
                      '' if entry.updates == 1 else 's',
                      text(', '.join(what) if what else 'start time')))
        out.append(card(entry, app_name))
        out.append(hovers(entry))
        out.append('</li>')
    out.append('</ol></body></html>\n')
    return '\n'.join(out)


def write(path, entries, title, app_name, length=None):
    with open(path, 'w', encoding='utf-8') as file:
        file.write(page(entries, title, app_name, length))
