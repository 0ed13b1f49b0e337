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
  - The task changes only when a font went out. A refusal or a failed download fails the task
    with the system's message and the details line under it as C(msg).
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
        refused before it runs.
    type: str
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
seealso:
  - module: vantorn.printers.vantorn_firmware
'''

EXAMPLES = r'''
- name: The extension font of each printer of the store
  vantorn.printers.vantorn_font:
    address: [192.168.10.21, 192.168.10.22]
    scramble_key: "{{ vault_font_scramble_key }}"
  vars:
    ansible_pipelining: true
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
      type: str
    result:
      description: The command's outcome C(done), C(refused), C(failed) or C(stopped); in check
        mode C(dry_run) (a font would go) or C(no_font).
      type: str
    message:
      description: The system's last message for the printer, its details on the line after.
      type: str
    font:
      description: The font family the printer named and the images of its font.
      type: dict
report:
  description: The command's JSON report of the whole run; null in check mode.
  returned: always
  type: dict
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vantorn.printers.plugins.module_utils.vantorn import (
    DOWNLOAD_ARGS, PRINTER_EXCLUSIVE, confirm_options, finish, identify, no_report, run_fleet,
    run_json, target_message, targets_of)


def check(module, targets):
    """What a run would send: each printer's font family and the font the tool has for it."""
    rc, report, err = run_json(module, ['fonts'])
    if report is None or rc != 0:
        no_report(module, rc, err)
    fonts = dict((font['family'], font) for font in report['fonts'])
    printers = []
    for target in targets:
        printer = identify(module, target)
        entry = dict(target=target[1], result='failed', message=printer.get('message', ''))
        if printer['token'] is not None:
            family = printer['font_family']
            font = fonts.get(family)
            entry['font'] = dict(family=family, images=font['image'].split(' + ') if font else [])
            entry['result'] = 'dry_run' if font else 'no_font'
            if not font:
                entry['message'] = ('the printer (model token %s) names font family %d, for '
                                    'which vantorn carries no font' % (printer['token'], family))
        printers.append(entry)
    finish(module, printers, None, ('dry_run',))


def main():
    module = AnsibleModule(
        argument_spec=dict(DOWNLOAD_ARGS, scramble_key=dict(type='str', no_log=True)),
        mutually_exclusive=PRINTER_EXCLUSIVE,
        supports_check_mode=True,
    )
    targets = targets_of(module)
    if module.check_mode:
        check(module, targets)
    environment = None
    if module.params['scramble_key'] is not None:
        environment = dict(VANTORN_FONT_SCRAMBLE_KEY=module.params['scramble_key'])
    report = run_fleet(module, 'font', targets, confirm_options(module), environment)
    printers = []
    for entry in report['targets']:
        child = entry.get('report') or {}
        printers.append(dict(target=entry['target'], result=entry['result'],
                             message=target_message(entry), font=child.get('font')))
    finish(module, printers, report, ('done',))


if __name__ == '__main__':
    main()
