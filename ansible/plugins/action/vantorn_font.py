# -*- coding: utf-8 -*-
# The font module's task, refused before it runs when Ansible would write the module's arguments,
# and so the scramble key, to a file on the managed host: only pipelining hands them over on the
# module's standard input. Without a key the task runs as any module does, async included.

from __future__ import absolute_import, division, print_function
__metaclass__ = type

from ansible import constants as C
from ansible.errors import AnsibleActionFail
from ansible.plugins.action import ActionBase
from ansible.utils.vars import merge_hash


class ActionModule(ActionBase):

    def where_arguments_go(self):
        """Why the module's arguments would be written to a file on the host; None when piped.

        Read from the connection's documented option and attributes and the configuration, not
        from ansible-core's own helper for it, which is no part of its API.
        """
        connection = self._connection
        if self._task.async_val:
            return 'an async task hands its module over in a file'
        if not connection.has_pipelining:
            return 'the connection %s cannot pipeline' % connection.transport
        try:
            enabled = connection.get_option('pipelining')
        except (KeyError, AttributeError, ValueError):
            enabled = self._play_context.pipelining
        if not enabled and not connection.always_pipeline_modules:
            return 'pipelining is off (ansible_pipelining=true turns it on)'
        if C.config.get_config_value('DEFAULT_KEEP_REMOTE_FILES'):
            return 'keep_remote_files keeps the module\'s files on the host'
        if connection.become and connection.become.name == 'su':
            return 'become_method su does not pipeline'
        return None

    def run(self, tmp=None, task_vars=None):
        # ActionBase sets both when it is made; the module supports both.
        self._supports_check_mode = True
        self._supports_async = True
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp
        if self._task.args.get('scramble_key') is not None:
            why = self.where_arguments_go()
            if why:
                raise AnsibleActionFail(
                    'scramble_key needs pipelining (%s): without it Ansible writes the module\'s '
                    'arguments, the key with them, to a file on the managed host' % why)
        wrap_async = bool(self._task.async_val) and not self._connection.has_native_async
        return merge_hash(result, self._execute_module(task_vars=task_vars, wrap_async=wrap_async))
