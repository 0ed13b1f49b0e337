# -*- coding: utf-8 -*-
# The font module's task, refused before it runs when Ansible would write the module's arguments,
# and so the scramble key, to a file on the managed host: only pipelining hands them over on the
# module's standard input.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

from ansible.errors import AnsibleActionFail
from ansible.plugins.action import ActionBase


class ActionModule(ActionBase):

    _supports_check_mode = True

    def run(self, tmp=None, task_vars=None):
        result = super(ActionModule, self).run(tmp, task_vars)
        if self._task.args.get('scramble_key') is not None and \
                not self._is_pipelining_enabled('new'):
            raise AnsibleActionFail(
                'scramble_key needs pipelining (ansible_pipelining=true, and no keep_remote_files): '
                'without it Ansible writes the module\'s arguments, the key with them, to a file '
                'on the managed host')
        result.update(self._execute_module(task_vars=task_vars))
        return result
