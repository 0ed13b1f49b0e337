# -*- coding: utf-8 -*-
# The options the modules share, documented once, as their argument specs are shared in
# module_utils/vantorn.py.

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):

    # Every module: the command and the serial line's rate.
    DOCUMENTATION = r'''
options:
  baud:
    description:
      - The serial baud rate (the command's default 115200 when not given).
    type: str
    choices: ['9600', '19200', '38400', '57600', '115200']
  vantorn:
    description:
      - The vantorn command on the managed host, a path or a name looked up on C(PATH).
    type: str
    default: vantorn
'''

    # The download modules: which printers, how many at once, and the messages' language.
    DOWNLOAD = r'''
options:
  printers:
    description:
      - The printers, each a port as C(vantorn --port) takes it (C(COM1) to C(COM9), C(LPT1) to
        C(LPT3), C(USB)) or an address on TCP/IP (C(192.168.0.10), or C(192.168.0.10:9101) for
        another TCP port than 9100), so that one task reaches a store's serial or USB printer
        and its network printers together.
      - Every name is checked before anything runs; a name that is neither fails the task.
      - With I(address) and I(port) too, the printers of all three; without any of them the
        printer on C(USB).
    type: list
    elements: str
    version_added: 1.0.0
  port:
    description:
      - One printer's port (C(COM1), C(LPT1), C(USB)), beside the printers of I(printers) and
        I(address).
    type: str
  address:
    description:
      - Addresses of printers on TCP/IP, as in I(printers).
    type: list
    elements: str
    aliases: [addresses]
  parallel:
    description:
      - At most this many printers at once (the command's default 8 when not given).
    type: int
  confirm_timeout:
    description:
      - With I(confirm), how many seconds to wait (the command's default when not given).
    type: int
  lang:
    description:
      - The language of the system's messages (the managed host's locale when not given).
    type: str
    choices: [en, ko]
'''
