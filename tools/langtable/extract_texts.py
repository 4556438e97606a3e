#!/usr/bin/env python3
"""Builds the translation table XML/Lang.xml.

Two steps, one command each:

  extract_texts.py candidates FILE... > candidates.tsv
      Collects every double-quoted phrase of the given text files and drops
      those that plainly are not user texts (paths, file names, keys, lock
      names, format strings, markup). The rest is listed with a few lines of
      context, most likely user texts first, for a person to review: only
      texts a user sees (messages, titles, button and menu labels, tool tips,
      alerts, progress texts) belong in the table.

  extract_texts.py build texts.json Lang.xml
      Writes the table from the reviewed list in the program's own XML text
      form (declaration line, no indentation, attributes sorted by name, CR LF
      after every end tag and after a start tag with children, the program's
      default escape set). texts.json holds {"languages": [[code, lang,
      display], ...], "texts": [...], "groups": {groupid: [...]}}; every text
      becomes an "s" entry with its English child, followed by one child per
      other language from tr/CODE.json beside texts.json ({"texts": {english:
      text}, "groups": {groupid: {english: text}}}). Texts are kept exactly,
      leading and trailing blanks included: they are lookup keys.

  extract_texts.py check texts.json tr/CODE.json
      Checks one language's file against the list: every text translated,
      none empty, no text that is not listed, leading and trailing blanks and
      line breaks as in the English text. Lists texts equal to the English.

  extract_texts.py missing Lang.xml
      Lists the entries of a built table that lack a language or hold an
      empty text for it, one line each: the languages missing, then the text.
"""
import collections
import json
import os
import re
import sys
import unicodedata

QUOTED = re.compile(r'"([^"\n]*)"')

# Phrases that name things rather than say something to the user.
KEY_PREFIX = re.compile(r'^(b|i|u|f|c|s|t|p|ct|mp|e|r|pt|vec|l)[A-Z][A-Za-z0-9_]*$')
FILE_NAME = re.compile(r'^[\w .()-]+\.[A-Za-z0-9]{1,5}$')
FORMAT = re.compile(r'%[-+ #0]*[0-9]*(\.[0-9]+)?(l|ll|z|h)?[sdfuxXcSp]')
CAMEL = re.compile(r'^[A-Za-z0-9_]*[a-z0-9][A-Z][A-Za-z0-9_]*$')
LOCK_OR_MEMBER = re.compile(r'::|->|\(\)')

HINTS = ('translat', 'T(', 'RLang', 'message', 'alert', 'title', 'button',
         'label', 'menu', 'caption', 'tool tip', 'shown', 'shows', 'text',
         'prompt', 'question', 'entry', 'item', 'heading', 'hint')


def is_noise(text):
    stripped = text.strip()
    if not stripped or not re.search(r'[A-Za-z]', stripped):
        return True
    if '\\' in stripped or stripped.startswith(('.', '<', '&', '#', '_', '?')):
        return True
    if '/' in stripped and ' ' not in stripped:
        return True
    if re.match(r'^[a-z]+://', stripped) or stripped.startswith(('mailto:', '0x')):
        return True
    if KEY_PREFIX.match(stripped) or CAMEL.match(stripped):
        return True
    if FILE_NAME.match(stripped) and ' ' not in stripped:
        return True
    if FORMAT.search(stripped) or LOCK_OR_MEMBER.search(stripped):
        return True
    if ' ' not in stripped and stripped == stripped.lower():
        return True  # element, attribute and protocol names
    if '=' in stripped and ' ' not in stripped:
        return True
    return False


def candidates(paths):
    found = collections.OrderedDict()
    for path in paths:
        with open(path, encoding='utf-8') as handle:
            for number, line in enumerate(handle, 1):
                for match in QUOTED.finditer(line):
                    text = match.group(1)
                    if is_noise(text):
                        continue
                    entry = found.setdefault(text, {'count': 0, 'score': 0, 'where': []})
                    entry['count'] += 1
                    around = line[max(0, match.start() - 90):match.end() + 60]
                    entry['score'] += sum(1 for hint in HINTS if hint in around)
                    if len(entry['where']) < 2:
                        where = '%s:%d: %s' % (path.rsplit('/', 1)[-1], number,
                                               around.strip().replace('\t', ' '))
                        entry['where'].append(where)
    order = sorted(found.items(), key=lambda item: (-item[1]['score'], item[0]))
    for text, entry in order:
        print('%s\t%d\t%d\t%s' % (json.dumps(text, ensure_ascii=False), entry['count'],
                                  entry['score'], ' || '.join(entry['where'])))


# The writer's default escape set for text and attribute values.
ESCAPES = {'<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;', '(': '&#040;',
           ')': '&#041;', '%': '&#037;', '+': '&#043;', '-': '&#045;', '\t': '&#09;'}


def escape(text, line_breaks):
    text = text.replace('&amp;', '&')
    out = []
    for index, char in enumerate(text):
        if char == '&':
            rest = text[index + 1:]
            out.append('&' if rest.startswith('#') or rest.startswith('amp;') else '&amp;')
        elif char == '\r':
            out.append('&#13;' if line_breaks else char)
        elif char == '\n':
            out.append('&#10;' if line_breaks else char)
        else:
            out.append(ESCAPES.get(char, char))
    return ''.join(out)


def nfc(text):
    return unicodedata.normalize('NFC', text)


def entry(text, children=()):
    if not text.strip():
        raise SystemExit('a blank text cannot be a key: %r' % text)
    parts = ['<s>\r\n<en>%s</en>\r\n' % escape(nfc(text), False)]
    for code, translated in children:
        parts.append('<%s>%s</%s>\r\n' % (code, escape(nfc(translated), False), code))
    parts.append('</s>\r\n')
    return ''.join(parts)


def load_translations(texts_path, codes):
    folder = os.path.join(os.path.dirname(os.path.abspath(texts_path)), 'tr')
    found = {}
    for code in codes:
        path = os.path.join(folder, code + '.json')
        if os.path.exists(path):
            with open(path, encoding='utf-8') as handle:
                found[code] = json.load(handle)
    return found


def children_of(translations, codes, text, groupid=None):
    out = []
    for code in codes:
        table = translations.get(code)
        if table is None:
            continue
        if groupid is None:
            translated = table.get('texts', {}).get(text)
        else:
            translated = table.get('groups', {}).get(groupid, {}).get(text)
        if translated:
            out.append((code, translated))
    return out


def edges(text):
    lead = len(text) - len(text.lstrip())
    trail = len(text) - len(text.rstrip())
    return text[:lead], text[len(text) - trail:] if trail else '', text.count('\n')


def check(texts_path, tr_path):
    with open(texts_path, encoding='utf-8') as handle:
        table = json.load(handle)
    with open(tr_path, encoding='utf-8') as handle:
        tr = json.load(handle)
    wanted = [(None, text) for text in table['texts']]
    for groupid, texts in table['groups'].items():
        wanted.extend((groupid, text) for text in texts)
    faults = 0
    same = []
    for groupid, text in wanted:
        source = tr.get('texts', {}) if groupid is None else tr.get('groups', {}).get(groupid, {})
        translated = source.get(text)
        where = text if groupid is None else '%s|%s' % (groupid, text)
        if not translated or not translated.strip():
            print('missing: %r' % where)
            faults += 1
            continue
        if edges(translated) != edges(text):
            print('blanks or line breaks differ: %r -> %r' % (where, translated))
            faults += 1
        if translated == text:
            same.append(where)
    listed = set(table['texts'])
    for text in tr.get('texts', {}):
        if text not in listed:
            print('not in the list: %r' % text)
            faults += 1
    for groupid, texts in tr.get('groups', {}).items():
        for text in texts:
            if text not in table['groups'].get(groupid, []):
                print('not in the list: %r' % ('%s|%s' % (groupid, text)))
                faults += 1
    for where in same:
        print('same as English: %r' % where)
    print('%s: %d faults, %d texts equal to the English' % (tr_path, faults, len(same)))
    return 1 if faults else 0


def missing(table_path):
    import xml.etree.ElementTree as ET
    root = ET.parse(table_path).getroot()
    codes = [child.tag for child in root.find('languages')]
    count = 0
    for element in root.iter('s'):
        present = {child.tag: (child.text or '') for child in element}
        lacking = [code for code in codes if not present.get(code, '').strip()]
        if lacking:
            count += 1
            print('%s\t%s' % (','.join(lacking), present.get('en', '')))
    print('%d entries lack a language' % count, file=sys.stderr)
    return 1 if count else 0


def build(texts_path, out_path):
    with open(texts_path, encoding='utf-8') as handle:
        table = json.load(handle)
    parts = ['<?xml version="1.0" encoding="utf-8"?>\r\n', '<tarlen>\r\n', '<languages>\r\n']
    for code, lang, display in table['languages']:
        parts.append('<%s display="%s" lang="%s"></%s>\r\n'
                     % (code, escape(nfc(display), True), escape(lang, True), code))
    parts.append('</languages>\r\n')
    codes = [code for code, _, _ in table['languages'] if code != 'en']
    translations = load_translations(texts_path, codes)
    seen = set()
    for text in table['texts']:
        if text in seen:
            raise SystemExit('listed twice: %r' % text)
        seen.add(text)
        parts.append(entry(text, children_of(translations, codes, text)))
    for groupid, texts in table['groups'].items():
        parts.append('<g groupid="%s">\r\n' % escape(groupid, True))
        parts.extend(entry(text, children_of(translations, codes, text, groupid))
                     for text in texts)
        parts.append('</g>\r\n')
    parts.append('</tarlen>\r\n')
    with open(out_path, 'w', encoding='utf-8', newline='') as handle:
        handle.write(''.join(parts))
    count = len(table['texts']) + sum(len(texts) for texts in table['groups'].values())
    print('%s: %d languages, %d entries' % (out_path, len(table['languages']), count))


def main(argv):
    if len(argv) >= 3 and argv[1] == 'candidates':
        candidates(argv[2:])
    elif len(argv) == 4 and argv[1] == 'build':
        build(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == 'check':
        return check(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == 'missing':
        return missing(argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
