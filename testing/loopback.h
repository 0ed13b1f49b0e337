// Every TCP test printer listens on port 9100 of a loopback address of its own, so that tests
// run side by side without clashing. Each test file owns a block of addresses:
//   link/      127.0.0.10 - 127.0.0.29 (port_link_test: 127.0.0.10 - 127.0.0.19 and 127.0.0.29,
//              transfer_test: 127.0.0.20 - 127.0.0.21)
//   sim/       127.0.0.30 - 127.0.0.49
//   cli/       127.0.0.50 - 127.0.0.69
//   ui/        127.0.0.70 - 127.0.0.89
//   printer/, ui/printer_queries_test  127.0.0.90 - 127.0.0.114
//   cli/identify_command_test  127.0.0.115 - 127.0.0.119
//   ui/transfer_test    127.0.0.120 - 127.0.0.139
//   jobs/firmware_job_test   127.0.0.140 - 127.0.0.142, 127.0.0.150 - 127.0.0.159
//   cli/firmware_command_test  127.0.0.143 - 127.0.0.149
//   bench/                   127.0.0.160 - 127.0.0.169
//   jobs/firmware_job_test   127.0.0.170 - 127.0.0.179
//   cli/ command tests        127.0.0.200 - 127.0.0.209
//   jobs/pattern_print_test, cli/pattern  127.0.0.190 - 127.0.0.194
//   the font job: jobs/font_job_test 127.0.0.180 - 127.0.0.189 and 127.0.0.195,
//     cli/font_command_test 127.0.0.196 - 127.0.0.198, ui/qt/main_window_test 127.0.0.199
//   the fault matrix          127.0.0.210 - 127.0.0.217
//   --confirm                 127.0.0.218 - 127.0.0.223
//   fleet runs                127.0.0.224 - 127.0.0.239 (bench/ may use them too)
//   discover                  127.0.0.240/28, scanned whole, so nothing else listens there
//   replies of any bytes: cli/identify_command_test  127.0.0.9
//   a file replaced while a job runs: jobs/firmware_job_test 127.0.0.3,
//     cli/firmware_command_test 127.0.0.4
//   tokens of any bytes: cli/discover_command_test  127.0.0.7 - 127.0.0.8
//   the key setting's details: jobs/font_job_test 127.0.0.24; 127.0.0.25 spare for the
//     simulator's own checks (sim/)
//   a printer that never answers while the window must: ui/qt/main_window_test 127.0.0.26
//   the command's review: cli/identify_command_test 127.0.0.5 (a silent printer),
//     cli/fleet_run_test 127.0.0.6 (a print server's ports 9101 and 9102), 127.0.0.22 - 127.0.0.23
//     (inside link/'s block, which leaves them free)
//   forged journals' queue URIs (nothing listens, nothing may be sent): spooler/queue_journal_test,
//     cli/queue_recovery_test, fuzz seeds 127.0.0.27; cli/options_test's refused lines 127.0.0.28
//   vantorn.exe and the window under Wine: cli/windows_exe_test 127.0.0.60 - 127.0.0.64,
//     127.0.0.76 - 127.0.0.77, 127.0.0.86 - 127.0.0.87 (paths named in Hangul)
//   the Ansible collection: scripts/ansible-tests.sh 127.0.0.52 - 127.0.0.59, 127.0.0.65 -
//     127.0.0.68, 127.0.0.72 - 127.0.0.75 (in a network of its own)
//   The Windows build's own tests run in a network of their own (scripts/test.sh):
//     link/tcp_win32_test 127.0.0.25 - 127.0.0.27
//   the simulator's output files: sim/recording_test 127.0.0.42 (inside sim/'s block; nothing
//     listens there)
// Later subsystems take the next free block and add it here.
#pragma once
