#!/usr/bin/env bash
# The Ansible collection's tests (ansible/), against the default build: ansible-test's sanity
# tests that run offline, ansible-doc on each module, then ansible/tests/modules.yml and the
# example rollout (ansible/playbooks/rollout.yml, inventory ansible/tests/stores.ini) with
# `ansible-playbook -c local` against simulated printers on 127.0.0.52 - 127.0.0.59. Runs inside
# scripts/private-net.sh. Prints the CSV the rollout wrote; `scripts/ansible-tests.sh FILE` also
# keeps it as FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${VANTORN_PRIVATE_NET:-}" != 1 ]]; then
  exec scripts/private-net.sh "$0" "$@"
fi
repo=$PWD
bin=$repo/build/default

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Ansible reads no settings of this machine or user, and keeps its own files in the test's folder
# scratch/, which the font test's key watch searches.
: >"$work/ansible.cfg"
scratch=$work/scratch
export ANSIBLE_CONFIG=$work/ansible.cfg ANSIBLE_HOME=$scratch/home
export ANSIBLE_REMOTE_TMP=$scratch/home/tmp ANSIBLE_LOCAL_TEMP=$scratch/home/local
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PIPELINING=1 TMPDIR=$scratch/tmp
mkdir -p "$TMPDIR"

# ansible-test wants the collection where Ansible would install it. Its tests that need packages
# from the network (pip installs them into a virtual environment of their own) are left out;
# ansible-doc is run on each module instead.
collection=$work/collections/ansible_collections/vantorn/printers
mkdir -p "$(dirname "$collection")"
cp -r ansible "$collection"
echo "== ansible-test sanity (offline) ($SECONDS s)"
# ansible-test keeps its files under ~/.ansible/test whatever ANSIBLE_HOME says.
(cd "$collection" && HOME=$scratch/home ansible-test sanity --local --python 3.11 --color no \
  --skip-test ansible-doc --skip-test import --skip-test pep8 --skip-test pylint \
  --skip-test validate-modules --skip-test yamllint)
export ANSIBLE_COLLECTIONS_PATH=$work/collections
for module in ansible/plugins/modules/*.py; do
  ansible-doc "vantorn.printers.$(basename "$module" .py)" >/dev/null
  echo "ansible-doc vantorn.printers.$(basename "$module" .py): documented"
done

# ADDRESS TOKEN [SIMULATOR OPTION...]: a printer on ADDRESS:9100, its events in work/NN.events.
printer() {
  local address=$1 token=$2
  shift 2
  local name=${address##*.}
  "$bin/sim/vantorn-printer-sim" --tcp "$address" --first-reply 3b310020 --token "$token" \
    --events "$work/$name.events" "$@" >"$work/$name.out" &
  pids+=($!)
}
printer 127.0.0.52 _W66J_HANV520 --reboot-after-download 300:_W66J_HANV530
printer 127.0.0.53 _M31
# The simulator takes its key with blanks between the bytes: on its command line the key is not
# the 14 digits the key watch looks for.
printer 127.0.0.54 _YICHANV104 --first-reply 20 --scramble-key "3C 5A 17 E9 0B 4D 62"
printer 127.0.0.55 _W66J_HANV520 --reboot-after-download 300:_W66J_HANV530
printer 127.0.0.56 _W66J_HANV520 --reboot-after-download 300:_W66J_HANV530
printer 127.0.0.57 _W66J_HANV530
printer 127.0.0.58 _M31
printer 127.0.0.59 _W66J_HANV520 --disconnect-after 100000
for name in 52 53 54 55 56 57 58 59; do
  for _ in $(seq 100); do
    [ -s "$work/$name.out" ] && break
    sleep 0.1
  done
done
image=$work/w66j-530.bin
"$bin/sim/vantorn-make-image" _W66J "$image"

echo "== ansible/tests/modules.yml ($SECONDS s)"
# -vvv shows each module's invocation and result in full: the font key must not be there either.
export VANTORN_TEST_BIN=$bin/cli/vantorn VANTORN_TEST_SCRATCH=$scratch VANTORN_COM9=$work/no-port
if ! ansible-playbook -vvv -c local -i localhost, ansible/tests/modules.yml \
  -e "vantorn=$bin/cli/vantorn key_watch=$repo/ansible/tests/vantorn-key-watch" \
  -e "work=$work image=$image" -e 'ansible_python_interpreter={{ ansible_playbook_python }}' \
  >"$work/modules.log" 2>&1; then
  cat "$work/modules.log"
  exit 1
fi
grep -E '^(ok|changed|failed|fatal|TASK)|^localhost ' "$work/modules.log" || true
key=$(sed -n 's/^    scramble_key: //p' ansible/tests/modules.yml)
if grep -qF "$key" "$work/modules.log"; then
  echo "the font scramble key is in the output of ansible-playbook -vvv" >&2
  exit 1
fi

echo "== vantorn.printers.rollout ($SECONDS s)"
# A batch that spends the failure budget ends the playbook with exit status 2 before its summary
# play: the CSV then comes from the batches that ran.
csv=$work/rollout.csv
status=0
ansible-playbook -i ansible/tests/stores.ini vantorn.printers.rollout \
  -e "vantorn_command=$bin/cli/vantorn test_work=$work firmware_image=$image" \
  -e "firmware_version=530 firmware_sha256=$(sha256sum "$image" | cut -d' ' -f1)" \
  -e "summary_csv=$csv" >"$work/rollout.log" 2>&1 || status=$?
if [ "$status" != 2 ]; then
  cat "$work/rollout.log"
  echo "ansible-playbook ended with status $status, not 2" >&2
  exit 1
fi
sed -n '/^PLAY RECAP/,$p' "$work/rollout.log"
cat "$csv"
python3 - "$csv" <<'EOF'
import csv
import sys

rows = [row[:7] for row in csv.reader(open(sys.argv[1]))]
expected = [
    ['store', 'printer', 'token_before', 'version_before', 'dry_run', 'result', 'version_after'],
    ['store-01', '127.0.0.55', '_W66J_HANV520', '520', 'dry_run', 'done', '530'],
    ['store-02', '127.0.0.59', '_W66J_HANV520', '520', 'dry_run', 'failed', ''],
    ['store-03', '127.0.0.56', '_W66J_HANV520', '520', 'dry_run', 'not reached', ''],
    ['store-03', '127.0.0.57', '_W66J_HANV530', '530', 'current', 'not reached', ''],
    ['store-04', '127.0.0.58', '_M31', '', 'refused', 'not run', ''],
]
if rows != expected:
    sys.exit('the rollout CSV holds\n%s\nnot\n%s' % (rows, expected))
EOF
# Only the printer the rollout changed took a frame: the dry runs sent none.
for name in 55 56 57 58; do
  frames=$(grep -c '"event":"frame"' "$work/$name.events" || true)
  want=$([[ $name == 55 ]] && echo 1 || echo 0)
  if [ "$frames" != "$want" ]; then
    echo "127.0.0.$name took $frames frames, not $want" >&2
    exit 1
  fi
done
if [ $# -gt 0 ]; then cp "$csv" "$1"; fi
echo "ansible tests passed ($SECONDS s)"
