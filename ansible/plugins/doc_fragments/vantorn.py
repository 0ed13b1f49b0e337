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
  port:
    description:
      - The port of the one printer, as C(vantorn --port) takes it (C(COM1), C(LPT1), C(USB)).
      - Without I(port) and I(address) the printer on C(USB).
    type: str
  address:
    description:
      - The addresses of printers on TCP/IP (C(192.168.0.10), or C(192.168.0.10:9101) for
        another port than 9100).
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
