#!/usr/bin/env bash
# The bash completion for vantorn as bash runs it: completion_test.sh COMPLETION_FILE. Each case
# sets the words typed so far, calls the completion function and compares its replies.
# Not -e or -u: bash runs a completion function without them, and so does this test.
set -o pipefail
source "$1"
complete -p vantorn | grep -q -- '-F _vantorn' || { echo "FAIL: vantorn has no completion" >&2; exit 1; }
# compopt works only while readline runs a completion; its effect (quoting) is not under test.
compopt() { :; }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/images"
touch "$work/printer.bin" "$work/pattern.txt"
cd "$work" || exit 1

failed=0
# expect "WORDS..." "REPLIES...": the last word is the one being completed ('' for a new word).
expect() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vantorn
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [[ $got != "$2" ]]; then
    echo "FAIL: '$1' completes to '$got', expected '$2'" >&2
    failed=1
  fi
}

expect "vantorn f" "firmware font fonts"
expect "vantorn --ip 127.0.0.5 i" "identify inspect"
expect "vantorn --ba" "--baud"
expect "vantorn --yes firmware --dr" "--dry-run"
expect "vantorn --port CO" "COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 COM9"
expect "vantorn --port = T" "TCP/IP"
expect "vantorn --lang " "en ko"
expect "vantorn wireless --module " "bluetooth wifi"
expect "vantorn --port USB firmware p" "pattern.txt printer.bin"
expect "vantorn --json inspect pr" "printer.bin"
expect "vantorn --module wifi wireless " "images pattern.txt printer.bin"
expect "vantorn --trace " "images pattern.txt printer.bin"
expect "vantorn fonts --export " "images"
expect "vantorn ports " ""
expect "vantorn --ip " ""
exit "$failed"
