#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: vantorn_firmware
short_description: Load a firmware image into receipt printers with vantorn
description:
  - Runs C(vantorn firmware) on the managed host for the printers named, as one run of several
    printers (C(vantorn --targets)), and reads its JSON report.
  - Each printer is identified first. With I(version), a printer that already reports that
    firmware version is left alone, so the task is idempotent.
  - The command refuses an image that does not belong to a printer before anything is sent; the
    task then fails with the system's message and the details line under it as C(msg).
  - The task is C(changed) whenever any byte of the image went to a printer, whether or not its
    download then failed.
  - In check mode the command runs with C(--dry-run) - the printer is asked whether it takes the
    image and nothing is sent - and the task reports which printers would change.
version_added: "1.0.0"
author: Vantorn Program developers
options:
  image:
    description:
      - The firmware image on the managed host.
    type: path
    required: true
  version:
    description:
      - The firmware version the image holds, as C(vantorn identify) reports it (C(520)).
      - A printer that reports it already, and is not in recovery mode, is left alone.
      - With I(confirm), a printer that comes back from its restart at another version fails the
        task, both versions named.
    type: str
  confirm:
    description:
      - Wait for each printer's restart after the download and identify it again; a printer that
        does not come back, comes back in recovery mode or, with I(version), at another version,
        fails the task.
    type: bool
    default: false
extends_documentation_fragment:
  - vantorn.printers.vantorn
  - vantorn.printers.vantorn.download
attributes:
  check_mode:
    support: full
    description: Runs the command with C(--dry-run), which sends nothing.
  diff_mode:
    support: full
    description: Each printer's firmware version before and after, a line a printer.
  platform:
    platforms: posix
    description: The managed host runs the Linux C(vantorn) with Python.
notes:
  - The image is read once by the command; copy it to the host first (M(ansible.builtin.copy))
    and check its SHA-256 there (M(ansible.builtin.stat) with I(checksum_algorithm=sha256)).
seealso:
  - module: vantorn.printers.vantorn_facts
  - module: vantorn.printers.vantorn_font
'''

EXAMPLES = r'''
- name: Load firmware 530 into the store's printers, and check they come back with it
  vantorn.printers.vantorn_firmware:
    image: /var/tmp/w66j-530.bin
    version: "530"
    printers: [COM1, 192.168.10.21, 192.168.10.22]
    confirm: true

- name: The printer on the first serial port
  vantorn.printers.vantorn_firmware:
    image: /var/tmp/w66j-530.bin
    printers: [COM1]
    baud: "115200"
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
      description: The model token the printer reported before the run; null when it did not
        answer.
      returned: always
      type: str
      sample: _W66J_HANV520
    version_before:
      description: The firmware version it reported before the run; null when none.
      returned: always
      type: int
      sample: 520
    result:
      description: C(current) (already at I(version), left alone), or the command's outcome
        C(done), C(dry_run), C(refused), C(failed) or C(stopped); C(failed) too for a printer
        that came back at another version than I(version).
      returned: always
      type: str
      sample: done
    message:
      description: The system's last message for the printer, its details on the line after.
      returned: always
      type: str
    bytes_sent:
      description: How many bytes of the image the command wrote to the printer; 0 for a printer
        left alone; null when the command could not say (such a printer counts as changed
        unless it refused).
      returned: always
      type: int
      sample: 327687
    version_after:
      description: With I(confirm), the version the printer reported after its restart.
      returned: when the printer's download was done and I(confirm) is true
      type: int
      sample: 530
report:
  description: The command's JSON report of the whole run; null when no printer needed it.
  returned: always
  type: dict
diff:
  description: Each printer's firmware version before and after.
  returned: in diff mode
  type: dict
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vantorn.printers.plugins.module_utils.vantorn import (
    DOWNLOAD_ARGS, confirm_options, finish, identify, run_fleet, take_run, targets_of)


def is_current(before, version):
    return (version is not None and before['version'] is not None and not before['recovery']
            and str(before['version']) == str(version).strip())


def check_version_after(printer, after, version):
    """Fails a printer that came back from its restart with another version than the one asked."""
    printer['version_after'] = after['version']
    if version is None or str(after['version']) == str(version).strip():
        return
    printer['result'] = 'failed'
    if after['token'] is None:
        printer['message'] = ('the printer did not answer after its restart, so its firmware '
                              'version is unknown, not the %s asked\n%s'
                              % (version.strip(), after['message']))
    else:
        printer['message'] = ('the printer came back with firmware version %s, not the %s asked '
                              '(model token %s)' % ('none' if after['version'] is None
                                                    else after['version'], version.strip(),
                                                    after['token']))


def versions_diff(printers, version, check_mode):
    """Each printer's firmware version before and after, one line a printer, as --diff shows."""
    def line(printer, field):
        value = printer.get(field)
        return '%s: %s\n' % (printer['target'], 'unknown' if value is None else value)
    before = ''.join(line(p, 'version_before') for p in printers)
    after = ''
    for printer in printers:
        if printer['result'] == 'current' or 'version_after' in printer:
            field = 'version_before' if printer['result'] == 'current' else 'version_after'
            after += line(printer, field)
        elif check_mode and printer['result'] == 'dry_run' and version is not None:
            after += '%s: %s\n' % (printer['target'], version.strip())
        else:
            after += '%s: %s\n' % (printer['target'], printer['result'])
    return dict(before=before, after=after)


def main():
    module = AnsibleModule(
        argument_spec=dict(DOWNLOAD_ARGS, image=dict(type='path', required=True),
                           version=dict(type='str')),
        supports_check_mode=True,
    )
    version = module.params['version']
    targets = targets_of(module)
    printers = []
    pending = []
    for target in targets:
        before = identify(module, target)
        printer = dict(target=target[1], token_before=before['token'],
                       version_before=before['version'], result='current', message='',
                       bytes_sent=0)
        printers.append(printer)
        if not is_current(before, version):
            pending.append((target, printer))
    report = None
    if pending:
        arguments = ['--dry-run'] if module.check_mode else confirm_options(module)
        report = run_fleet(module, 'firmware', [target for target, _ in pending],
                           arguments + ['--', module.params['image']])
        for (target, printer), entry in zip(pending, report['targets']):
            take_run(printer, entry)
            if module.params['confirm'] and not module.check_mode and entry['result'] == 'done':
                check_version_after(printer, identify(module, target), version)
    finish(module, printers, report, ('current', 'done', 'dry_run'),
           versions_diff(printers, version, module.check_mode))


if __name__ == '__main__':
    main()
