"""A self-contained page that shows each presence of a session as Discord's activity card,
with the session's timeline beside it. No scripts, fonts or images from elsewhere: the images
the Discord application would show are placeholders labelled with their keys.

The card draws its lines as Discord does, one line each, cut with an ellipsis where the card
ends; the full text is the line's hover title and is written out beside the card. On a narrow
screen the timeline, the card and the texts stack in one column, so nothing scrolls sideways
from 320 px up."""

import colorsys
import hashlib
import html

from timeline import clock_text, counted, elapsed_text, whole_seconds

# The parts of the card, as the timeline names what changed.
PARTS = (('details', ('details',)), ('state', ('state',)),
         ('large image', ('largeImageKey', 'largeImageText')),
         ('small image', ('smallImageKey', 'smallImageText')))

# The texts written out beside the card: label, the field, and for an image its key's field.
TEXTS = (('Details', 'details', None), ('State', 'state', None),
         ('Large image', 'largeImageText', 'largeImageKey'),
         ('Small image', 'smallImageText', 'smallImageKey'))

FIELD_NAMES = {'details': 'details', 'state': 'state', 'largeImageKey': 'large image key',
               'largeImageText': 'large image text', 'smallImageKey': 'small image key',
               'smallImageText': 'small image text'}

STYLE = """
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0; padding: 24px; background: #1e1f22; color: #dbdee1;
       font: 14px/1.3 "gg sans", "Noto Sans", "Helvetica Neue", Helvetica, Arial, sans-serif; }
h1 { font-size: 20px; color: #f2f3f5; margin: 0 0 4px; overflow-wrap: anywhere; }
p.summary { margin: 0 0 20px; color: #b5bac1; }
ol.timeline { list-style: none; margin: 0; padding: 0; }
li.change { display: grid; grid-template-columns: 150px minmax(0, 360px) minmax(0, 1fr);
            grid-template-areas: "when card texts"; gap: 12px 16px; align-items: start;
            padding: 10px 0; border-top: 1px solid #3f4147; }
.when { grid-area: when; color: #b5bac1; font-variant-numeric: tabular-nums;
        position: relative; padding-left: 18px; border-left: 2px solid #4e5058;
        min-height: 100%; min-width: 0; }
.when::before { content: ""; position: absolute; left: -7px; top: 3px; width: 12px;
                height: 12px; border-radius: 50%; background: #5865f2; }
.when .what { font-size: 12px; color: #f0b232; margin-top: 4px; }
.when .time { color: #f2f3f5; font-weight: 600; font-size: 15px; }
.when .tick, .when .updates { font-size: 12px; }
.card { grid-area: card; background: #2b2d31; border-radius: 8px; padding: 12px 14px;
        width: 100%; min-width: 0; }
.card .header { font-size: 12px; font-weight: 700; color: #b5bac1; letter-spacing: .02em;
                text-transform: uppercase; margin-bottom: 8px; }
.card .body { display: flex; gap: 12px; align-items: center; min-width: 0; }
.assets { position: relative; width: 88px; height: 88px; flex: none; }
.large { width: 88px; height: 88px; border-radius: 8px; display: flex; align-items: center;
         justify-content: center; text-align: center; padding: 4px 4px 12px;
         font: 600 11px/1.15 monospace;
         color: #fff; overflow: hidden; overflow-wrap: anywhere;
         text-shadow: 0 1px 2px rgba(0,0,0,.6); }
.large.none { background: #383a40; color: #80848e; text-shadow: none; }
/* The small image sits on the large one like Discord's: a ring of the card's colour cuts it
   out, and a light tile with dark letters stands out against every dark large tile. */
.small { position: absolute; right: -8px; bottom: -8px; width: 38px; height: 38px;
         border-radius: 50%; border: 3px solid #2b2d31; display: flex; align-items: center;
         justify-content: center; font: 700 11px/1 "Noto Sans", Arial, sans-serif;
         color: #111214; letter-spacing: .02em; box-shadow: inset 0 0 0 2px #f2f3f5;
         cursor: default; }
/* The key on hover, since a placeholder has no picture to recognise it by. */
.small:hover::after, .small:focus::after {
         content: attr(data-key); position: absolute; left: 50%; bottom: calc(100% + 6px);
         transform: translateX(-50%); white-space: nowrap; padding: 4px 8px; border-radius: 4px;
         background: #111214; color: #f2f3f5; font: 600 12px/1.2 monospace; z-index: 1; }
.lines { flex: 1 1 auto; min-width: 0; }
.lines > div { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.name { color: #f2f3f5; font-weight: 600; }
.elapsed { color: #b5bac1; font-variant-numeric: tabular-nums; }
.lines .invalid { color: #f23f43; }
.card .warning { margin-top: 8px; font-size: 12px; color: #f23f43; white-space: normal; }
.texts { grid-area: texts; display: grid; grid-template-columns: max-content minmax(0, 1fr);
         gap: 4px 10px; align-items: baseline; font-size: 12px; color: #b5bac1; margin: 0;
         min-width: 0; }
.texts dt { color: #80848e; text-transform: uppercase; font-size: 11px; }
.texts dd { margin: 0; color: #dbdee1; overflow-wrap: anywhere; }
.texts .key { font-family: monospace; }
.texts dt.changed { color: #f0b232; }
.texts dd.invalid { color: #f23f43; }
/* A tablet: the texts go under the card. A phone: one column, the timeline above the card. */
@media (max-width: 900px) {
  li.change { grid-template-columns: 130px minmax(0, 1fr);
              grid-template-areas: "when card" ". texts"; }
  .card { max-width: 360px; }
}
@media (max-width: 560px) {
  body { padding: 12px; }
  li.change { grid-template-columns: minmax(0, 1fr);
              grid-template-areas: "when" "card" "texts"; gap: 8px; }
  .when { min-height: 0; display: flex; flex-wrap: wrap; align-items: baseline;
          gap: 2px 10px; }
  .when .what { margin-top: 0; flex-basis: 100%; }
  .card { max-width: none; padding: 10px 12px; }
}
"""


def _hue(key):
    return int(hashlib.sha1(key.encode('utf-8')).hexdigest()[:4], 16) % 360


def _css(hue, lightness, saturation):
    red, green, blue = colorsys.hls_to_rgb(hue / 360.0, lightness, saturation)
    return '#%02x%02x%02x' % (round(red * 255), round(green * 255), round(blue * 255))


def large_colour(key):
    """A dark tile, white letters on it."""
    return _css(_hue(key), 0.34, 0.45)


def small_colour(small_key, large_key):
    """A light tile, dark letters on it; its hue kept apart from the large tile's."""
    hue = _hue(small_key)
    if large_key:
        apart = (hue - _hue(large_key)) % 360
        if apart < 60 or apart > 300:
            hue = (_hue(large_key) + 180) % 360
    return _css(hue, 0.74, 0.6)


def text(value):
    return html.escape(value or '', quote=True)


def key_label(key):
    """A key as a label that may break after its underscores, not inside its words."""
    return text(key).replace('_', '_<wbr>')


def monogram(key):
    """The small image's label: up to three letters that name it at a glance, from the key
    without the "car_" every car key starts with: "mazda" MAZ, "alfa_romeo" AR."""
    name = key[4:] if key.startswith('car_') else key
    words = [word for word in name.replace('-', '_').split('_') if word]
    if not words:
        return '?'
    if len(words) == 1:
        return words[0][:3].upper()
    return ''.join(word[0] for word in words[:3]).upper()


def line(css_class, value, invalid):
    mark = ' invalid' if invalid else ''
    return '<div class="%s%s" title="%s">%s</div>' % (css_class, mark, text(value), text(value))


def card(entry, app_name):
    large_key = entry['largeImageKey'] or ''
    small_key = entry['smallImageKey'] or ''
    large_text = entry['largeImageText'] or ''
    small_text = entry['smallImageText'] or ''
    parts = ['<div class="card"><div class="header">Playing a Game</div><div class="body">']
    parts.append('<div class="assets">')
    if large_key:
        parts.append('<div class="large" data-key="%s" title="%s" style="background:%s">%s</div>'
                     % (text(large_key), text(large_text), large_colour(large_key),
                        key_label(large_key)))
    else:
        parts.append('<div class="large none" data-key="" title="%s">no image</div>'
                     % text(large_text))
    if small_key:
        parts.append('<div class="small" tabindex="0" data-key="%s" title="%s" '
                     'style="background:%s">%s</div>'
                     % (text(small_key), text(small_text), small_colour(small_key, large_key),
                        text(monogram(small_key))))
    parts.append('</div><div class="lines">')
    parts.append('<div class="name" title="%s">%s</div>' % (text(app_name), text(app_name)))
    for name in ('details', 'state'):
        if entry[name]:
            parts.append(line(name, entry[name], name in entry.invalid))
    if entry.started:
        parts.append('<div class="elapsed">%s</div>' % text(elapsed_text(entry.time)))
    parts.append('</div></div>')
    if entry.invalid:
        fields = [FIELD_NAMES[name] for name in FIELD_NAMES if name in entry.invalid]
        parts.append('<div class="warning" data-invalid="%s">Not UTF-8: %s; shown with '
                     '\ufffd where Discord shows it</div>'
                     % (text(' '.join(sorted(entry.invalid))), text(', '.join(fields))))
    parts.append('</div>')
    return ''.join(parts)


def texts(entry):
    """The card's texts in full: what its cut lines hold and what a pointer on each image
    would show, written out since a screenshot cannot hover; the changed ones marked."""
    rows = []
    for label, field, key_field in TEXTS:
        fields = {field, key_field} - {None}
        mark = ' class="changed"' if fields & entry.changed else ''
        bad = ' class="invalid"' if fields & entry.invalid else ''
        value = entry[field] or ''
        if key_field is None:
            body = '<span class="text">%s</span>' % text(value) if value else '(none)'
            rows.append('<dt%s>%s</dt><dd%s data-line="%s">%s</dd>'
                        % (mark, label, bad, field, body))
            continue
        key = entry[key_field] or ''
        image = 'large' if key_field == 'largeImageKey' else 'small'
        rows.append('<dt%s>%s</dt><dd%s data-image="%s"><span class="key">%s</span>%s</dd>'
                    % (mark, label, bad, image, text(key) if key else '(none)',
                       ' &mdash; <span class="text">%s</span>' % text(value) if value else ''))
    return '<dl class="texts">%s</dl>' % ''.join(rows)


def page(entries, title, app_name, length=None):
    updates = sum(entry.updates for entry in entries)
    span = length if length is not None else (entries[-1].time if entries else 0.0)
    tenths = not whole_seconds(entries)
    out = ['<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">',
           '<meta name="viewport" content="width=device-width, initial-scale=1">',
           '<title>%s</title><style>%s</style></head><body>' % (text(title), STYLE),
           '<h1>%s</h1>' % text(title),
           '<p class="summary">%s of the presence, %s, over %s of game time since boot.</p>'
           % (counted(len(entries), 'change'), counted(updates, 'Discord update'),
              clock_text(span, tenths)),
           '<ol class="timeline">']
    for index, entry in enumerate(entries):
        tick = 'boot' if entry.tick == 0 else 'tick %d' % entry.tick
        out.append('<li class="change" id="change-%d" data-tick="%d">' % (index + 1, entry.tick))
        what = [name for name, fields in PARTS if entry.changed & set(fields)]
        out.append('<div class="when"><div class="time">%s</div><div class="tick">%s</div>'
                   '<div class="updates">%s</div><div class="what">%s</div></div>'
                   % (clock_text(entry.time, tenths), tick, counted(entry.updates, 'update'),
                      text(', '.join(what) if what else 'start time')))
        out.append(card(entry, app_name))
        out.append(texts(entry))
        out.append('</li>')
    out.append('</ol></body></html>\n')
    return '\n'.join(out)


def write(path, entries, title, app_name, length=None):
    with open(path, 'w', encoding='utf-8') as file:
        file.write(page(entries, title, app_name, length))
