#!/usr/bin/python
# -*- coding: utf-8 -*-
# The documentation of an action that runs on the controller alone (plugins/action/).

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: vantorn_rollout_report
short_description: Write a firmware rollout's report on the control node
description:
  - Reads the results of the firmware tasks of each store of an inventory group (the host
    variables C(dry_run), C(rollout) and C(dry_run_failed) the playbook C(vantorn.printers.rollout)
    sets) and writes the run's report as C(PATH.csv) and C(PATH.json) on the control node, each
    replaced whole.
  - Returns the counts as C(set_stats) data (C(vantorn_rollout)), which AWX and Automation
    Controller keep with the job.
  - Runs on the controller alone; no module runs on a host for it.
version_added: "1.0.0"
author: Vantorn Program developers
options:
  path:
    description:
      - The report's path on the control node, without C(.csv) or C(.json).
    type: str
    required: true
  new:
    description:
      - Create the two files empty, failing when either is there already, so that a run's report
        is never written over another run's.
    type: bool
    default: false
  group:
    description:
      - The inventory group of the stores.
    type: str
    default: stores
  version:
    description:
      - The firmware version asked; a printer that came back at another is listed in
        C(version_mismatch).
    type: str
  header:
    description:
      - Fields the JSON report starts with (the run's start, the image and its SHA-256).
    type: dict
attributes:
  check_mode:
    support: full
    description: The report is written under C(--check) too; it changes no host.
  diff_mode:
    support: none
  platform:
    platforms: posix
    description: Runs on the controller.
notes:
  - Each row's C(outcome) is what the counts count - C(done), C(current), C(dry_run) (under
    C(--check)), C(failed), C(refused) or C(not_reached) - and the failure rate is the share of
    printers C(failed) or C(refused), in percent.
seealso:
  - module: vantorn.printers.vantorn_firmware
'''

EXAMPLES = r'''
- name: The run's report so far
  vantorn.printers.vantorn_rollout_report:
    path: /srv/rollouts/rollout-20261218T060000Z
    group: stores
    version: "530"
  run_once: true
'''

RETURN = r'''
files:
  description: The CSV and the JSON file written.
  returned: always
  type: list
  elements: str
report:
  description: The JSON report without its rows - C(counts), C(failure_rate),
    C(version_mismatch), C(stores_not_done) and the header fields.
  returned: unless I(new)
  type: dict
'''
