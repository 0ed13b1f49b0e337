#!/usr/bin/env bash
# The Ansible collection's tests (ansible/), against the default build: ansible-test's sanity
# tests that run offline, ansible-doc on each module, ansible-lint's production profile on the
# example playbook, the ansible-test integration targets, then ansible/tests/modules.yml and the
# example rollout (ansible/playbooks/rollout.yml, inventory ansible/tests/stores.ini) and the
# discover step (ansible/playbooks/discover.yml, inventory ansible/tests/discover.ini) with
# `ansible-playbook -c local` against simulated printers on 127.0.0.52 - 127.0.0.59, 127.0.0.65 -
# 127.0.0.68, 127.0.0.72 - 127.0.0.75 and a pseudo-terminal. Runs inside scripts/private-net.sh.
# Prints the CSV the whole rollout wrote; `scripts/ansible-tests.sh FILE` also keeps it as FILE.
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
export ANSIBLE_ASYNC_DIR=$scratch/home/async ANSIBLE_SHOW_CUSTOM_STATS=1
mkdir -p "$TMPDIR" "$ANSIBLE_REMOTE_TMP"

# ansible-test wants the collection where Ansible would install it. Its tests that need packages
# from the network (pip installs them into a virtual environment of their own) are left out;
# ansible-doc is run on each module instead.
collection=$work/collections/ansible_collections/vantorn/printers
mkdir -p "$(dirname "$collection")"
cp -r ansible "$collection"
echo "== ansible-test sanity (offline) ($SECONDS s)"
# ansible-test keeps its files under ~/.ansible/test whatever ANSIBLE_HOME says.
(cd "$collection" && HOME=$scratch/home ansible-test sanity --local --python 3.11 --color no \
  --skip-test ansible-doc --skip-test changelog --skip-test import --skip-test pep8 \
  --skip-test pylint --skip-test runtime-metadata --skip-test validate-modules --skip-test yamllint)
export ANSIBLE_COLLECTIONS_PATH=$work/collections
echo "== ansible-lint --profile production ($SECONDS s)"
(cd "$collection" && HOME=$scratch/home ansible-lint --offline --profile production --nocolor -q \
  playbooks tests/integration)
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
# Away long enough after a download for a confirmation to see it gone: it comes back at the same
# version the second time.
printer 127.0.0.65 _W66J_HANV520 --reboot-after-download 1500:_W66J_HANV529
printer 127.0.0.66 _W66J_HANV520 --reboot-after-download 300:_W66J_HANV529
printer 127.0.0.67 _W66J_HANV520
printer 127.0.0.68 _W66J_HANV520 --disconnect-after 100000
printer 127.0.0.72 _W66J_HANV520 --reboot-after-download never
# The image's download frame is 327,687 bytes: this printer hangs up 87 bytes before its end.
printer 127.0.0.73 _W66J_HANV520 --disconnect-after 327600
printer 127.0.0.74 _W66J_HANV520 --reboot-after-download 300:_W66J_HANV530
printer 127.0.0.75 _W66J_HANV520 --reboot-after-download 300:_W66J_HANV530
"$bin/sim/vantorn-printer-sim" --pty --link "$work/com8" --first-reply 3b310020 \
  --token _W66J_HANV520 --events "$work/com8.events" >"$work/com8.out" &
pids+=($!)
for name in 52 53 54 55 56 57 58 59 65 66 67 68 72 73 74 75 com8; do
  for _ in $(seq 100); do
    [ -s "$work/$name.out" ] && break
    sleep 0.1
  done
done
image=$work/w66j-530.bin
"$bin/sim/vantorn-make-image" _W66J "$image"

export VANTORN_TEST_BIN=$bin/cli/vantorn VANTORN_TEST_SCRATCH=$scratch VANTORN_COM9=$work/no-port
export VANTORN_COM8=$work/com8
# The integration targets and modules.yml use other printers than the rollouts: they run beside
# them, their output shown once both are done.
module_tests() {
  echo "== ansible-test integration ($SECONDS s)"
  cat >"$collection/tests/integration/integration_config.yml" <<EOF
vantorn_test_command: $bin/cli/vantorn
vantorn_test_image: $image
vantorn_test_printer: 127.0.0.74
EOF
  (cd "$collection" && HOME=$scratch/home ansible-test integration --local --python 3.11 --color no)

  echo "== ansible/tests/modules.yml ($SECONDS s)"
  # -vvv shows each module's invocation and result in full: the font key must not be there either.
  if ! ansible-playbook -vvv -c local -i localhost, ansible/tests/modules.yml \
    -e "vantorn=$bin/cli/vantorn key_watch=$repo/ansible/tests/vantorn-key-watch" \
    -e "work=$work image=$image" -e 'ansible_python_interpreter={{ ansible_playbook_python }}' \
    >"$work/modules.log" 2>&1; then
    cat "$work/modules.log"
    exit 1
  fi
  grep -E '^(ok|changed|failed|fatal|TASK)|^localhost ' "$work/modules.log" || true
  local key
  key=$(sed -n 's/^    scramble_key: //p' ansible/tests/modules.yml)
  if grep -qF "$key" "$work/modules.log"; then
    echo "the font scramble key is in the output of ansible-playbook -vvv" >&2
    exit 1
  fi
  echo "== module tests passed ($SECONDS s)"
}
module_tests >"$work/module-tests.log" 2>&1 &
module_tests=$!

echo "== vantorn.printers.rollout ($SECONDS s)"
reports=$work/reports
# rollout NAME [OPTION...]: the example rollout over ansible/tests/stores.ini, its output in
# work/NAME.log, its exit status in $status.
rollout() {
  local name=$1
  shift
  status=0
  echo "rollout $name ($SECONDS s)"
  ansible-playbook -i ansible/tests/stores.ini vantorn.printers.rollout \
    -e "vantorn_command=$bin/cli/vantorn test_work=$work firmware_image=$image" \
    -e "firmware_version=530 report_dir=$reports" "$@" >"$work/$name.log" 2>&1 || status=$?
}
# expect NAME STATUS TEXT...: the run ended with STATUS and its output holds each TEXT.
expect() {
  local name=$1 want=$2
  shift 2
  if [ "$status" != "$want" ]; then
    cat "$work/$name.log"
    echo "the rollout $name ended with status $status, not $want" >&2
    exit 1
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" "$work/$name.log"; then
      cat "$work/$name.log"
      echo "the rollout $name does not say: $text" >&2
      exit 1
    fi
  done
}
# frames NAME: how many download frames the printer 127.0.0.NAME took.
frames() { grep -c '"event":"frame"' "$work/$1.events" || true; }
sha=$(sha256sum "$image" | cut -d' ' -f1)

# A setting missing fails before any store is touched, under --limit too.
rollout no-checksum --limit store-01,store-02
expect no-checksum 2 'the rollout needs -e firmware_image=FILE'
if [ -e "$work/store-01" ] || [ -e "$reports" ]; then
  echo "the rollout without firmware_sha256 touched a store or wrote a report" >&2
  exit 1
fi

# --check: every store's dry run, a report, nothing sent; the store left out is named.
rollout check -e "firmware_sha256=$sha rollout_serial=100%" --check
expect check 2 'did not do what was asked: store-04 (report'
for name in 55 56 57 58 59 65 75; do
  if [ "$(frames $name)" != 0 ]; then
    echo "--check sent 127.0.0.$name a frame" >&2
    exit 1
  fi
done

# The whole rollout in one batch whose failure budget holds its two failed stores: it ends
# non-zero, naming the store that came back at another version, the one of another model and the
# one with a hang-up.
rollout all -e "firmware_sha256=$sha rollout_serial=100% rollout_max_fail_percentage=50"
expect all 2 '3 of 6 stores did not do what was asked: store-03, store-04, store-05' \
  'the printer came back with firmware version 529, not the 530 asked'
sed -n '/^PLAY RECAP/,$p' "$work/all.log"

# Again, in batches of three: the stores done are left alone; store-05's printer, still hung up,
# fails its dry run; store-03's comes back at 529 again, which spends the failure budget of the
# first batch, so store-06 is not reached.
rollout again -e "firmware_sha256=$sha rollout_serial=3"
expect again 2 '4 of 6 stores did not do what was asked: store-03, store-04, store-05, store-06'
for store in store-01 store-02; do
  if ! grep -qE "^$store +: ok=[0-9]+ +changed=0 " "$work/again.log"; then
    sed -n '/^PLAY RECAP/,$p' "$work/again.log"
    echo "the second rollout changed $store" >&2
    exit 1
  fi
done
python3 - "$reports" <<'EOF'
import csv
import glob
import json
import sys

runs = sorted(glob.glob(sys.argv[1] + '/rollout-*.csv'))
if len(runs) != 3 or len(glob.glob(sys.argv[1] + '/rollout-*.json')) != 3:
    sys.exit('three rollouts left %s, not three CSV and three JSON files' % runs)
check, whole, again = runs


def rows(path):
    return [row[:7] for row in csv.reader(open(path))]


header = ['store', 'printer', 'token_before', 'version_before', 'dry_run', 'result',
          'version_after']
expected = {
    whole: [
        header,
        ['store-01', '127.0.0.55', '_W66J_HANV520', '520', 'dry_run', 'done', '530'],
        ['store-02', '127.0.0.56', '_W66J_HANV520', '520', 'dry_run', 'done', '530'],
        ['store-02', '127.0.0.57', '_W66J_HANV530', '530', 'current', 'current', '530'],
        ['store-03', '127.0.0.65', '_W66J_HANV520', '520', 'dry_run', 'failed', '529'],
        ['store-04', '127.0.0.58', '_M31', '', 'refused', 'not run', ''],
        ['store-05', '127.0.0.59', '_W66J_HANV520', '520', 'dry_run', 'failed', ''],
        ['store-06', '127.0.0.75', '_W66J_HANV520', '520', 'dry_run', 'done', '530'],
    ],
    again: [
        header,
        ['store-01', '127.0.0.55', '_W66J_HANV530', '530', 'current', 'current', '530'],
        ['store-02', '127.0.0.56', '_W66J_HANV530', '530', 'current', 'current', '530'],
        ['store-02', '127.0.0.57', '_W66J_HANV530', '530', 'current', 'current', '530'],
        ['store-03', '127.0.0.65', '_W66J_HANV529', '529', 'dry_run', 'failed', '529'],
        ['store-04', '127.0.0.58', '_M31', '', 'refused', 'not run', ''],
        ['store-05', '127.0.0.59', '', '', 'failed', 'not run', ''],
        ['store-06', '127.0.0.75', '_W66J_HANV530', '530', 'current', 'not reached', ''],
    ],
}
for path, want in expected.items():
    if rows(path) != want:
        sys.exit('%s holds\n%s\nnot\n%s' % (path, rows(path), want))
report = json.load(open(whole.replace('.csv', '.json')))
summary = dict((key, report[key]) for key in ('counts', 'failure_rate', 'version_mismatch',
                                               'stores_not_done'))
want = {
    'counts': {'done': 3, 'current': 1, 'dry_run': 0, 'failed': 2, 'refused': 1,
               'not_reached': 0},
    'failure_rate': 42.9,
    'version_mismatch': [{'store': 'store-03', 'printer': '127.0.0.65', 'version_after': 529}],
    'stores_not_done': ['store-03', 'store-04', 'store-05'],
}
if summary != want:
    sys.exit('%s sums up\n%s\nnot\n%s' % (whole, summary, want))
counts = json.load(open(again.replace('.csv', '.json')))['counts']
if counts['not_reached'] != 1:
    sys.exit('the second rollout counts %s' % counts)
EOF
# Only the printers the rollouts changed took frames: the dry runs sent none.
for name in 55:1 56:1 57:0 58:0 65:2 75:1; do
  if [ "$(frames "${name%:*}")" != "${name#*:}" ]; then
    echo "127.0.0.${name%:*} took $(frames "${name%:*}") frames, not ${name#*:}" >&2
    exit 1
  fi
done
status=0
wait "$module_tests" || status=$?
cat "$work/module-tests.log"
if [ "$status" != 0 ]; then
  echo "the module tests failed (status $status)" >&2
  exit 1
fi

echo "== vantorn.printers.discover ($SECONDS s)"
if ! env VANTORN_COM1="$work/no-port" VANTORN_COM2="$work/no-port" VANTORN_COM3="$work/no-port" \
  VANTORN_COM4="$work/no-port" VANTORN_COM5="$work/no-port" VANTORN_COM6="$work/no-port" \
  VANTORN_COM7="$work/no-port" ansible-playbook -i ansible/tests/discover.ini \
  vantorn.printers.discover -e "vantorn_command=$bin/cli/vantorn host_vars_dir=$work/host_vars" \
  >"$work/discover.log" 2>&1; then
  cat "$work/discover.log"
  exit 1
fi
python3 - "$work/host_vars/store-a/vantorn_printers.yml" <<'EOF'
import sys
import yaml

found = yaml.safe_load(open(sys.argv[1]))
if found != {'vantorn_printers': ['127.0.0.53', '127.0.0.54', 'COM8']}:
    sys.exit('%s holds %s' % (sys.argv[1], found))
EOF

csv=$(find "$reports" -name 'rollout-*.csv' | sort | sed -n 2p)
cat "$csv"
if [ $# -gt 0 ]; then cp "$csv" "$1"; fi
echo "ansible tests passed ($SECONDS s)"
