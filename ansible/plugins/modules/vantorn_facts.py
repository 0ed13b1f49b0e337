#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: vantorn_facts
short_description: The receipt printers a host reaches, as facts
description:
  - Runs C(vantorn ports), C(vantorn identify) on each port and address asked and
    C(vantorn discover) on the networks asked, on the managed host, and sets their JSON reports
    as facts. A printer is asked who it is and nothing more.
version_added: "1.0.0"
author: Vantorn Program developers
options:
  ports:
    description:
      - Ports to identify a printer on, as C(vantorn --port) takes them (C(COM1), C(LPT1),
        C(USB)).
    type: list
    elements: str
    default: []
  address:
    description:
      - Addresses of printers on TCP/IP to identify (C(192.168.0.10), or C(192.168.0.10:9101)).
    type: list
    elements: str
    default: []
    aliases: [addresses]
  networks:
    description:
      - Networks (C(192.168.0.0/24), at most a /16 each) or single addresses whose TCP port 9100
        C(vantorn discover) tries. The USB printer is listed with them.
    type: list
    elements: str
    default: []
  discover:
    description:
      - Run C(vantorn discover) without I(networks) too, on the networks of the host's own
        interfaces (each at most the /22 around the host's address).
    type: bool
    default: false
  serial:
    description:
      - C(discover) also asks the serial ports whose device is there (C(vantorn discover
        --serial)), at I(baud).
    type: bool
    default: false
extends_documentation_fragment:
  - vantorn.printers.vantorn
attributes:
  check_mode:
    support: full
    description: Only asks; nothing is ever sent.
  diff_mode:
    support: none
  facts:
    support: full
  platform:
    platforms: posix
    description: The managed host runs the Linux C(vantorn) with Python.
seealso:
  - module: vantorn.printers.vantorn_firmware
'''

EXAMPLES = r'''
- name: The store's printers
  vantorn.printers.vantorn_facts:
    ports: [COM1]
    networks: [192.168.10.0/24]

- name: Each printer's firmware version
  ansible.builtin.debug:
    msg: "{{ item.address or item.port }}: {{ item.version }}"
  loop: "{{ ansible_facts.vantorn_printers }}"
'''

RETURN = r'''
ansible_facts:
  description: The printers and ports of the host.
  returned: always
  type: complex
  contains:
    vantorn_printers:
      returned: always
      description:
        - One entry for each port and address asked, then one for each printer C(discover)
          found; a port or address whose printer did not answer has null facts and the
          command's C(message).
      type: list
      elements: dict
      contains:
        port:
          returned: always
          description: The port, as C(vantorn --port) takes it.
          type: str
        address:
          returned: always
          description: The address on TCP/IP, else null.
          type: str
        token:
          returned: always
          description: The printer's model token.
          type: str
        model_code:
          returned: always
          description: The model code the firmware jobs read in the token.
          type: int
        version:
          returned: always
          description: The firmware version; null when the token holds none.
          type: int
        recovery:
          returned: always
          description: Whether the printer is in recovery mode.
          type: bool
        font_family:
          returned: always
          description: The font family its firmware takes (0 for none).
          type: int
        message:
          returned: when the printer of a port or address asked did not answer
          description: The command's message why, its details on the line after.
          type: str
    vantorn_ports:
      returned: always
      description: The C(ports) list of C(vantorn --json ports) - each port name, its device
        and whether this user can use it.
      type: list
      elements: dict
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vantorn.printers.plugins.module_utils.vantorn import (
    PRINTER_ARGS, address_target, identify, named_target, no_report, port_target, run_json)

DISCOVER_FIELDS = ('port', 'address', 'token', 'model_code', 'version', 'recovery', 'font_family')


def main():
    module = AnsibleModule(
        argument_spec=dict(
            ports=dict(type='list', elements='str', default=[]),
            address=dict(type='list', elements='str', default=[], aliases=['addresses']),
            networks=dict(type='list', elements='str', default=[]),
            discover=dict(type='bool', default=False),
            serial=dict(type='bool', default=False),
            baud=PRINTER_ARGS['baud'],
            vantorn=PRINTER_ARGS['vantorn'],
        ),
        supports_check_mode=True,
    )
    targets = []
    for option, names, kind in (('ports', module.params['ports'], port_target),
                                ('address', module.params['address'], address_target)):
        for name in names:
            target, error = named_target(option, name, (kind,))
            if error:
                module.fail_json(msg=error)
            targets.append(target)
    rc, report, err = run_json(module, ['ports'])
    if report is None or rc != 0:
        no_report(module, rc, err)
    printers = [identify(module, target) for target in targets]
    if module.params['networks'] or module.params['discover']:
        serial = ['--serial'] if module.params['serial'] else []
        rc, found, err = run_json(module, serial + ['discover'] + module.params['networks'])
        if isinstance(found, dict):
            module.fail_json(msg=found.get('error'), report=found)
        if found is None or rc != 0:
            no_report(module, rc, err)
        printers += [dict((field, row.get(field)) for field in DISCOVER_FIELDS) for row in found]
    module.exit_json(changed=False, ansible_facts=dict(vantorn_printers=printers,
                                                       vantorn_ports=report['ports']))


if __name__ == '__main__':
    main()
