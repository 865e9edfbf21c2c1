#!/usr/bin/env bash
# The gateway part of run.sh, on what is built: keeps the test PKI of an
# earlier run (the demo store and its credentials were made for its CA) and
# serves the demo store until SIGINT or SIGTERM. "--fresh" makes the test
# PKI anew and starts the store, its credentials and registers again with
# it; other arguments go to the server.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/run-env.sh"
# The test PKI and the store hold keys, codes and passwords: what is made
# from here on is the user's only, also a folder made by an earlier run.
umask 077
fresh=0
for a in "$@"; do
  if [ "$a" = "--fresh" ]; then fresh=1; fi
done
# The tool refuses a PKI folder, or the folder it is in, that another user
# owns or may write: what is there could be anyone's.
if [ "$fresh" = 1 ]; then
  "$build/testing/pki/tarnel-testpki" "$pki"
else
  "$build/testing/pki/tarnel-testpki" --once "$pki"
fi
# The server refuses a store folder that is not the user's: its mode is
# left to it.
mkdir -p -m 700 "$demo"
if [ -O "$demo" ]; then chmod 700 "$demo"; fi
exec "$build/testing/gateway/demo/tarnel-demo-server" --pki "$pki" --store "$demo/demo.db" --port "$port" "$@"
