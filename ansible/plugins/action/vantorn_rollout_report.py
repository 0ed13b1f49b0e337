# -*- coding: utf-8 -*-
# The rollout's report, written on the control node by the controller itself: no module runs on a
# host for it, so writing it after every batch costs a rollout of hundreds of stores nothing.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import csv
import io
import json
import os
import tempfile

from ansible.errors import AnsibleActionFail
from ansible.module_utils.common.text.converters import to_native
from ansible.plugins.action import ActionBase

COLUMNS = ('store', 'printer', 'token_before', 'version_before', 'dry_run', 'result',
           'version_after', 'message')
OUTCOMES = ('done', 'current', 'dry_run', 'failed', 'refused', 'not_reached')
# A printer's rollout results that are its outcome as they stand; any other failed it.
KEPT_RESULTS = ('done', 'current', 'dry_run', 'refused')


def printer_rows(store, facts):
    """The rows of one store: one a printer, or one for the store when its dry run named none.

    facts are the store's host variables: dry_run and rollout (the firmware tasks' results),
    dry_run_failed (why it was left out).
    """
    dry_run = facts.get('dry_run') or {}
    rollout = facts.get('rollout')
    left_out = 'dry_run_failed' in facts
    row = dict(store=store, printer='', token_before=None, version_before=None, dry_run=None,
               result='not reached', version_after=None, bytes_sent=None, message='',
               outcome='not_reached')
    if 'printers' not in dry_run:
        if left_out:
            row.update(dry_run='failed', result='not run', message=facts['dry_run_failed'],
                       outcome='failed')
        return [row]
    rows = []
    for before in dry_run['printers']:
        printer = dict(row, printer=before['target'], token_before=before.get('token_before'),
                       version_before=before.get('version_before'), dry_run=before['result'],
                       message=before.get('message', ''))
        runs = [p for p in (rollout or {}).get('printers') or [] if p['target'] == before['target']]
        if runs:
            run = runs[0]
            after = run.get('version_after')
            if after is None and run['result'] == 'current':
                after = before.get('version_before')
            printer.update(result=run['result'], version_after=after,
                           bytes_sent=run.get('bytes_sent'), message=run.get('message', ''),
                           outcome=run['result'] if run['result'] in KEPT_RESULTS else 'failed')
        elif rollout is not None and rollout.get('failed'):
            # The task failed before it could name the printer's own result.
            printer.update(result='failed', message=rollout.get('msg', ''), outcome='failed')
        elif left_out:
            printer['result'] = 'not run'
            if before['result'] not in ('dry_run', 'current'):
                printer['outcome'] = 'refused' if before['result'] == 'refused' else 'failed'
        rows.append(printer)
    return rows


def report_of(stores, hostvars, version, header):
    """The run's report: header, the counts, the failure rate, the printers whose version after
    the restart is not the one asked, the stores that did not do what was asked, and the rows."""
    rows = []
    for store in stores:
        rows.extend(printer_rows(store, hostvars[store]))
    counts = dict((outcome, sum(1 for row in rows if row['outcome'] == outcome))
                  for outcome in OUTCOMES)
    failing = counts['failed'] + counts['refused']
    report = dict(header)
    report.update(
        stores=len(stores),
        printers_total=len(rows),
        counts=counts,
        failure_rate=round(100.0 * failing / len(rows), 1) if rows else 0.0,
        version_mismatch=[dict(store=row['store'], printer=row['printer'],
                               version_after=row['version_after'])
                          for row in rows if row['version_after'] is not None
                          and str(row['version_after']) != str(version).strip()],
        stores_not_done=sorted(set(row['store'] for row in rows
                                   if row['outcome'] not in ('done', 'current', 'dry_run')),
                               key=stores.index),
        printers=rows)
    return report


def csv_text(rows):
    out = io.StringIO()
    writer = csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator='\n')
    writer.writerow(COLUMNS)
    for row in rows:
        writer.writerow(['' if row[column] is None else row[column] for column in COLUMNS])
    return out.getvalue()


def replace_file(path, text):
    """Writes path whole, by a rename: a reader sees the last report or this one."""
    folder = os.path.dirname(path)
    handle, staged = tempfile.mkstemp(dir=folder, prefix='.' + os.path.basename(path) + '.')
    try:
        with os.fdopen(handle, 'w') as out:
            out.write(text)
        os.chmod(staged, 0o644)
        os.rename(staged, path)
    except BaseException:
        os.unlink(staged)
        raise


class ActionModule(ActionBase):

    TRANSFERS_FILES = False
    _VALID_ARGS = frozenset(('path', 'group', 'version', 'header', 'new'))

    def run(self, tmp=None, task_vars=None):
        # The report is the run's record under --check too.
        self._supports_check_mode = True
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp
        args = self._task.args
        path = args.get('path')
        if not path:
            raise AnsibleActionFail('path: the run\'s report needs a path (no extension)')
        files = [path + '.csv', path + '.json']
        if args.get('new'):
            # A run's report is never written over another run's.
            try:
                os.makedirs(os.path.dirname(path) or '.', 0o755, exist_ok=True)
                for name in files:
                    os.close(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644))
            except OSError as error:
                raise AnsibleActionFail('the run\'s report: %s (a report is never written over '
                                        'another)' % to_native(error))
            result.update(changed=False, files=files)
            return result
        group = args.get('group') or 'stores'
        stores = list(task_vars['groups'].get(group, []))
        report = report_of(stores, task_vars['hostvars'], args.get('version', ''),
                           args.get('header') or {})
        try:
            replace_file(files[0], csv_text(report['printers']))
            replace_file(files[1], json.dumps(report, indent=2, sort_keys=True) + '\n')
        except (IOError, OSError) as error:
            raise AnsibleActionFail('the run\'s report: %s' % to_native(error))
        summary = dict((key, value) for key, value in report.items() if key != 'printers')
        result.update(changed=False, files=files, report=summary,
                      ansible_stats=dict(data=dict(vantorn_rollout=summary), per_host=False,
                                         aggregate=False))
        return result
