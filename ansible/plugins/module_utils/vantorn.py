# -*- coding: utf-8 -*-
# What the modules share: running the vantorn command of the managed host and reading its --json
# report. The command decides everything about a printer; a module only reads the report and the
# exit status, never the text meant for a person.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json
import os
import re

# The options of every module that reaches printers, in the command's own terms.
PRINTER_ARGS = dict(
    vantorn=dict(type='str', default='vantorn'),
    printers=dict(type='list', elements='str'),
    port=dict(type='str'),
    address=dict(type='list', elements='str', aliases=['addresses']),
    baud=dict(type='str', choices=['9600', '19200', '38400', '57600', '115200']),
    lang=dict(type='str', choices=['en', 'ko']),
)

DOWNLOAD_ARGS = dict(
    PRINTER_ARGS,
    parallel=dict(type='int'),
    confirm=dict(type='bool', default=False),
    confirm_timeout=dict(type='int'),
)

# The ports a printer can be named by, as the command's port list holds them. TCP/IP is no printer
# of its own: a printer there is named by its address.
PORT_NAMES = tuple(['COM%d' % n for n in range(1, 10)] + ['LPT1', 'LPT2', 'LPT3', 'USB'])
# The other serial ports the system may number, as the command takes them: COM10 to COM256, where
# USB serial adapters usually appear.
OTHER_COM = re.compile(r'COM([1-9][0-9]{1,2})')

# An address as the command's targets list takes it: four decimal fields without leading zeros,
# and a TCP port after a colon when not 9100.
ADDRESS = re.compile(r'(?:0|[1-9][0-9]{0,2})(?:\.(?:0|[1-9][0-9]{0,2})){3}(?::([1-9][0-9]{0,4}))?')


def vantorn_path(module):
    name = module.params['vantorn']
    if os.sep in name:
        if not os.access(name, os.X_OK):
            module.fail_json(msg='vantorn: %s is not an executable file' % name)
        return name
    return module.get_bin_path(name, required=True)


def common_options(module):
    options = ['--json']
    if module.params.get('baud'):
        options += ['--baud', module.params['baud']]
    if module.params.get('lang'):
        options += ['--lang', module.params['lang']]
    return options


def printer_option(target):
    """The option that names one target to a single-printer command."""
    kind, name = target
    return ['--ip', name] if kind == 'address' else ['--port', name]


def address_target(name):
    """('address', NAME) for an address the command takes, else None."""
    match = ADDRESS.fullmatch(name)
    if not match or any(int(field) > 255 for field in name.split(':')[0].split('.')):
        return None
    if match.group(1) and int(match.group(1)) > 65535:
        return None
    # Port 9100 is every printer's own; the command names such a printer without it.
    return ('address', name[:-len(':9100')] if name.endswith(':9100') else name)


def port_target(name):
    """('port', NAME) for a port name in any case ("com1" is COM1, "com12" COM12), else None."""
    upper = name.upper()
    other = OTHER_COM.fullmatch(upper)
    if upper in PORT_NAMES or (other and int(other.group(1)) <= 256):
        return ('port', upper)
    return None


def named_target(option, name, kinds):
    """The target a name stands for, or the reason it stands for none.

    Every name is checked before anything runs: a name goes into the command's targets list a line
    each, and a line break or a comment sign inside one would name printers no one asked for.
    """
    for kind in kinds:
        target = kind(name)
        if target:
            return target, None
    quoted = json.dumps(name)
    if kinds == (address_target,):
        return None, '%s: %s is not an address like 192.168.0.10 or 192.168.0.10:9101' % (
            option, quoted)
    if kinds == (port_target,):
        return None, '%s: %s is not a port name (%s, COM10 to COM256)' % (
            option, quoted, ', '.join(PORT_NAMES))
    return None, ('%s: %s is neither an address like 192.168.0.10 nor a port name (COM1, COM12, '
                  'LPT1, USB)' % (option, quoted))


def targets_of(module):
    """(kind, name) for each printer the task names, each once, in the order named.

    printers holds ports and addresses alike; address and port are its older spellings. Without
    any, the printer on USB.
    """
    named = [('printers', name, (port_target, address_target))
             for name in module.params.get('printers') or []]
    named += [('address', name, (address_target,)) for name in module.params.get('address') or []]
    if module.params.get('port') is not None:
        named.append(('port', module.params['port'], (port_target,)))
    targets = []
    for option, name, kinds in named:
        target, error = named_target(option, name, kinds)
        if error:
            module.fail_json(msg=error)
        if target not in targets:
            targets.append(target)
    return targets or [('port', 'USB')]


def run_json(module, arguments, environ_update=None):
    """Runs vantorn with arguments; returns (exit status, the report or None, stderr)."""
    command = [vantorn_path(module)] + common_options(module) + arguments
    rc, out, err = module.run_command(command, environ_update=environ_update)
    report = None
    text = out.strip()
    if text:
        try:
            report = json.loads(text)
        except ValueError:
            report = None
    return rc, report, err


def no_report(module, rc, err, **result):
    last = [line for line in err.splitlines() if line.strip()]
    module.fail_json(msg='vantorn wrote no JSON report (exit status %d)%s'
                     % (rc, (': ' + last[-1]) if last else ''), rc=rc, stderr=err, **result)


def identify(module, target):
    """The identify report of one target, as the printer facts name them."""
    rc, report, err = run_json(module, printer_option(target) + ['identify'])
    kind, name = target
    row = dict(port='TCP/IP' if kind == 'address' else name,
               address=name if kind == 'address' else None)
    if report is None:
        no_report(module, rc, err)
    if report.get('outcome') == 'usage':
        module.fail_json(msg=report.get('error'), report=report)
    if rc != 0 or report.get('token') is None:
        row.update(token=None, model_code=None, version=None, recovery=None, font_family=None,
                   message=failure_line(report, err))
        return row
    row.update(token=report['token'], model_code=report['printer_model'],
               version=report['version'], recovery=report['boot'] == 1,
               font_family=report['font_family'])
    return row


def with_details(text, details):
    """The system's message, with its details on the line after, as the command shows them."""
    return text + '\n' + details if details else text


def failure_line(report, err):
    """The last message the command showed with its details, or its last line."""
    messages = (report or {}).get('messages') or []
    if messages:
        return with_details(messages[-1].get('text', ''), messages[-1].get('details'))
    if (report or {}).get('error'):
        return report['error']
    last = [line for line in err.splitlines() if line.strip()]
    prefix = 'vantorn: '
    return last[-1][len(prefix):] if last and last[-1].startswith(prefix) else (last or [''])[-1]


def run_fleet(module, command, targets, arguments, environ_update=None):
    """Runs a download on the targets as one run of several printers; returns its report.

    Every run goes through a targets list, even for one printer, so that each printer's outcome,
    message and details come from the command's own reading of its run.
    """
    path = os.path.join(module.tmpdir, 'targets')
    with open(path, 'w') as listing:
        for target in targets:
            listing.write(target[1] + '\n')
    options = ['--yes', '--targets', path]
    if module.params.get('parallel'):
        options += ['--parallel', str(module.params['parallel'])]
    rc, report, err = run_json(module, options + [command] + arguments, environ_update)
    if report is None:
        no_report(module, rc, err)
    if report.get('outcome') == 'usage':
        module.fail_json(msg=report.get('error'), report=report, rc=rc)
    if len(report.get('targets', [])) != len(targets):
        module.fail_json(msg='vantorn ran %d printers for the %d named (one named twice?)'
                         % (len(report.get('targets', [])), len(targets)), report=report)
    return report


def target_message(entry):
    """A printer's message in a run of several, as the command read it from the printer's run."""
    return with_details(entry['message'], entry.get('details'))


def take_run(printer, entry):
    """A printer's row, from its entry in the command's report of a run of several."""
    printer.update(target=entry['target'], result=entry['result'], message=target_message(entry),
                   bytes_sent=bytes_sent(entry))


def confirm_options(module):
    options = []
    if module.params.get('confirm'):
        options.append('--confirm')
        if module.params.get('confirm_timeout'):
            options += ['--confirm-timeout', str(module.params['confirm_timeout'])]
    return options


def bytes_sent(entry):
    """How many bytes of the image the command wrote to the printer, or None when it cannot say."""
    counts = (entry.get('report') or {}).get('bytes') or {}
    sent = counts.get('sent')
    return sent if isinstance(sent, int) else None


def reached(printer):
    """Whether any byte of an image may have reached the printer, failed or not.

    A run whose command left no count (it ended before its report) may have sent part of an image
    before it ended; only a refusal is known to come before the first byte.
    """
    if printer['bytes_sent'] is not None:
        return printer['bytes_sent'] > 0 or printer['result'] == 'done'
    return printer['result'] in ('done', 'failed', 'stopped')


def finish(module, printers, report, ok_results, diff=None):
    """Ends the task: failed when a printer's result is not one of ok_results.

    The task changed when an image would go (check mode) or when any of its bytes went, to a
    printer that then failed too.
    """
    if module.check_mode:
        changed = any(p['result'] == 'dry_run' for p in printers)
    else:
        changed = any(reached(p) for p in printers)
    result = dict(changed=changed, printers=printers, report=report)
    if diff is not None and module._diff:
        result['diff'] = diff
    failed = [p for p in printers if p['result'] not in ok_results]
    if not failed:
        module.exit_json(**result)
    if len(printers) == 1:
        msg = failed[0]['message']
    else:
        msg = '\n'.join('%s: %s' % (p['target'], line)
                        for p in failed for line in p['message'].splitlines())
    module.fail_json(msg=msg, **result)
