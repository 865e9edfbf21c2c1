#!/usr/bin/env bash
# Installs what is missing, builds everything, starts the local test gateway
# serving the demo store (run-server.sh) and then tarnel with a ready
# connection profile ("Demo", the demo operator's key files), the demo's
# envelope template and a print program that keeps envelopes in an
# owner-only folder of the user's (unless the user has his own). The store,
# its credentials and the test PKI are kept between runs; "run.sh --fresh"
# makes them anew from the demo data. Closing tarnel stops the gateway;
# "run.sh --server-only" runs only the gateway.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/run-env.sh"
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
args=()
server_only=0
for a in "$@"; do
  if [ "$a" = "--server-only" ]; then server_only=1; else args+=("$a"); fi
done
if [ "$server_only" = 1 ]; then
  exec "$top/tools/run-server.sh" "${args[@]}"
fi
"$top/tools/run-server.sh" "${args[@]}" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
# Waits until the gateway listens: making the test PKI and the demo
# credentials may take a while on a busy machine.
for _ in $(seq 1500); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the gateway did not start" >&2
    exit 1
  fi
  sleep 0.2
done
umask 077
"$build/shell/tarnel-demo-profile" --pki "$pki" --port "$port" --credentials "$demo/demo.db.credentials"
# The test token for what tarnel starts: sevrin of an exported register
# logs in with it.
SOFTHSM2_CONF=${SOFTHSM2_CONF:-$pki/softhsm2.conf} "$build/shell/tarnel"
