#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: vantorn_font
short_description: Load the extension font each receipt printer takes, with vantorn
description:
  - Runs C(vantorn font) on the managed host for the printers named, as one run of several
    printers (C(vantorn --targets)), and reads its JSON report. Each printer's answer chooses the
    font that goes to it.
  - Each printer is identified first. With I(marker), a printer whose entry in I(marker_file)
    holds the same marker and the model token it answers with now is left alone (C(current)),
    so the task is idempotent; the entry is written when its font went. Without I(marker) the
    font goes every time.
  - The task is C(changed) whenever any byte of a font went to a printer, whether or not its
    download then failed. A refusal or a failed download fails the task with the system's
    message and the details line under it as C(msg).
  - In check mode each printer is identified and the font its firmware takes is reported; nothing
    is sent. The font job has no dry run of its own, so whether a scrambled font's key is right is
    only known in a real run.
version_added: "1.0.0"
author: Vantorn Program developers
options:
  scramble_key:
    description:
      - The 14 hexadecimal digits of the key the printers of model codes 3 and 18 take three of
        the fonts scrambled with. Without it the host's own setting applies
        (C(VANTORN_FONT_SCRAMBLE_KEY), C(font_scramble_key) in C(vantorn.conf)).
      - It reaches the command in its environment only, never on its command line or in a
        file; the task's output and log never show it. The task needs pipelining
        (C(ansible_pipelining=true)), which hands the module's arguments over on its standard
        input; without it Ansible would write them to a file on the host, and the task is
        refused before it runs. For the same reason a task with I(scramble_key) cannot be async.
    type: str
  marker:
    description:
      - What the font the task sends is called, such as C(fonts-2026-12). A printer whose entry in
        I(marker_file) holds it, and the model token the printer answers with now, has the font
        already and is left alone. Change it to send the fonts again.
      - A printer with another token (another firmware, or another printer at the same port or
        address) gets the font again.
    type: str
  marker_file:
    description:
      - The JSON file on the managed host that keeps each printer's marker, replaced whole when a
        font went. The default, a fact file, shows it as C(ansible_local.vantorn_font) after
        fact gathering; a task that does not run as root names a file of its user.
    type: path
    default: /etc/ansible/facts.d/vantorn_font.fact
  force:
    description:
      - Send the font even to a printer whose marker says it has it.
    type: bool
    default: false
  confirm:
    description:
      - Wait for each printer's restart after the download and identify it again.
    type: bool
    default: false
extends_documentation_fragment:
  - vantorn.printers.vantorn
  - vantorn.printers.vantorn.download
attributes:
  check_mode:
    support: partial
    description: Identifies the printers and reports the font each would get; sends nothing.
  diff_mode:
    support: full
    description: With I(marker), each printer's marker before and after, a line a printer.
  async:
    support: partial
    description: Without I(scramble_key).
  platform:
    platforms: posix
    description: The managed host runs the Linux C(vantorn) with Python.
seealso:
  - module: vantorn.printers.vantorn_firmware
'''

EXAMPLES = r'''
- name: The extension font of each printer of the store, once
  vantorn.printers.vantorn_font:
    printers: [COM1, 192.168.10.21, 192.168.10.22]
    scramble_key: "{{ vault_font_scramble_key }}"
    marker: fonts-2026-12
  vars:
    ansible_pipelining: true

- name: Fonts that need no key, in the background
  vantorn.printers.vantorn_font:
    printers: [192.168.10.21]
    marker: fonts-2026-12
  async: 600
  poll: 10
'''

RETURN = r'''
printers:
  description: One entry for each printer named, in the order named.
  returned: always
  type: list
  elements: dict
  contains:
    target:
      description: The printer's address (with C(:PORT) when not 9100) or port name.
      returned: always
      type: str
      sample: 192.168.10.21
    token_before:
      description: The model token the printer answered with before the run; null when it did
        not answer.
      returned: always
      type: str
    font_family:
      description: The font family its firmware takes (0 for none); null when it did not answer.
      returned: always
      type: int
    result:
      description: C(current) (its marker says it has the font), the command's outcome C(done),
        C(refused), C(failed) or C(stopped), or C(failed) for a printer that did not answer; in
        check mode C(dry_run) (a font would go) or C(no_font).
      returned: always
      type: str
      sample: done
    message:
      description: The system's last message for the printer, its details on the line after.
      returned: always
      type: str
    bytes_sent:
      description: How many bytes of the font the command wrote to the printer; 0 for a printer
        left alone; null when the command could not say.
      returned: always
      type: int
    marker_before:
      description: The marker I(marker_file) held for the printer before the task; null for none.
      returned: always
      type: str
    font:
      description: The font that went or would go.
      returned: when the printer was sent a font, or in check mode would be
      type: dict
      contains:
        family:
          description: The font family the printer named.
          returned: always
          type: int
        images:
          description: The catalogue images of its font.
          returned: when the tool has a font for the family
          type: list
          elements: str
          sample: [FONT_KOREAN2]
        size:
          description: The font's size in bytes.
          returned: after a download
          type: int
        scrambled:
          description: Whether it went scrambled with the key.
          returned: after a download
          type: bool
report:
  description: The command's JSON report of the whole run; null in check mode or when no printer
    needed a font.
  returned: always
  type: dict
diff:
  description: With I(marker), each printer's marker before and after.
  returned: in diff mode, with I(marker)
  type: dict
'''

import json
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vantorn.printers.plugins.module_utils.vantorn import (
    DOWNLOAD_ARGS, confirm_options, finish, identify, no_report, run_fleet, run_json, take_run,
    targets_of)


def read_markers(module):
    """The marker file's entries by printer; none when there is no file yet."""
    path = module.params['marker_file']
    try:
        with open(path) as held:
            markers = json.load(held)
    except (IOError, OSError) as error:
        if not os.path.exists(path):
            return {}
        module.fail_json(msg='marker_file: %s: %s' % (path, error))
    except ValueError as error:
        module.fail_json(msg='marker_file: %s is not JSON: %s' % (path, error))
    if not isinstance(markers, dict) or not isinstance(markers.get('printers', {}), dict):
        module.fail_json(msg='marker_file: %s holds no "printers" object' % path)
    return markers.get('printers', {})


def write_markers(module, markers):
    """Writes the marker file whole, by a rename: a reader sees the old file or the new one."""
    path = module.params['marker_file']
    folder = os.path.dirname(path) or '.'
    try:
        if not os.path.isdir(folder):
            os.makedirs(folder, 0o755)
        handle, staged = tempfile.mkstemp(dir=folder, prefix='.vantorn_font.')
        with os.fdopen(handle, 'w') as out:
            json.dump(dict(printers=markers), out, indent=2, sort_keys=True)
            out.write('\n')
        os.chmod(staged, 0o644)
    except (IOError, OSError) as error:
        module.fail_json(msg='marker_file: %s: %s' % (path, error))
    module.atomic_move(staged, path)


def marked(markers, target, token, marker):
    """Whether the printer got the font marked so, and answers with the token it had then.

    Another token is another firmware or another printer at the same port or address: either may
    have lost the font.
    """
    entry = markers.get(target[1]) or {}
    return token is not None and entry.get('marker') == marker and entry.get('token') == token


def planned(module, targets):
    """Identifies each printer: ([(target, printer row)] to send to, every printer's row)."""
    marker = module.params['marker']
    markers = read_markers(module) if marker is not None else {}
    rows = []
    pending = []
    for target in targets:
        before = identify(module, target)
        row = dict(target=target[1], token_before=before['token'],
                   font_family=before['font_family'], result='current', message='',
                   bytes_sent=0, marker_before=(markers.get(target[1]) or {}).get('marker'))
        rows.append(row)
        if before['token'] is None:
            row.update(result='failed', message=before['message'])
        elif module.params['force'] or marker is None or \
                not marked(markers, target, before['token'], marker):
            pending.append((target, row))
    return markers, pending, rows


def check(module, pending):
    """What a run would send: each printer's font family and the font the tool has for it."""
    rc, report, err = run_json(module, ['fonts'])
    if report is None or rc != 0:
        no_report(module, rc, err)
    fonts = dict((font['family'], font) for font in report['fonts'])
    for _, row in pending:
        family = row['font_family']
        font = fonts.get(family)
        row['font'] = dict(family=family, images=font['image'].split(' + ') if font else [])
        row['result'] = 'dry_run' if font else 'no_font'
        if not font:
            row['message'] = ('the printer (model token %s) names font family %d, for which '
                              'vantorn carries no font' % (row['token_before'], family))


def markers_diff(rows, marker):
    def line(row, value):
        return '%s: %s\n' % (row['target'], 'none' if value is None else value)
    return dict(before=''.join(line(row, row['marker_before']) for row in rows),
                after=''.join(line(row, marker if row['result'] in ('done', 'dry_run', 'current')
                                   else row['marker_before']) for row in rows))


def main():
    module = AnsibleModule(
        argument_spec=dict(DOWNLOAD_ARGS, scramble_key=dict(type='str', no_log=True),
                           marker=dict(type='str'),
                           marker_file=dict(type='path',
                                            default='/etc/ansible/facts.d/vantorn_font.fact'),
                           force=dict(type='bool', default=False)),
        supports_check_mode=True,
    )
    marker = module.params['marker']
    markers, pending, rows = planned(module, targets_of(module))
    diff = markers_diff(rows, marker) if marker is not None else None
    if module.check_mode:
        check(module, pending)
        finish(module, rows, None, ('dry_run', 'current'), diff)
    report = None
    if pending:
        environment = None
        if module.params['scramble_key'] is not None:
            environment = dict(VANTORN_FONT_SCRAMBLE_KEY=module.params['scramble_key'])
        report = run_fleet(module, 'font', [target for target, _ in pending],
                           confirm_options(module), environment)
        for (target, row), entry in zip(pending, report['targets']):
            take_run(row, entry)
            row['font'] = (entry.get('report') or {}).get('font')
            if marker is not None and row['result'] == 'done':
                markers[target[1]] = dict(marker=marker, token=row['token_before'],
                                          font=row['font'])
        if marker is not None and any(row['result'] == 'done' for _, row in pending):
            write_markers(module, markers)
    finish(module, rows, report, ('done', 'current'), diff)


if __name__ == '__main__':
    main()
