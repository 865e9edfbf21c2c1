# Sourced by run.sh and run-server.sh: where the run command keeps its test
# PKI and demo store, and the gateway's port. Paths are absolute, as what
# the run command starts runs in the user's home folder: the programs' file
# dialogs open there, not in the checkout.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${TARNEL_BUILD_DIR:-$top/build}")
pki=$(realpath -m "${TARNEL_RUN_PKI:-$build/run-pki}")
demo=$(realpath -m "${TARNEL_RUN_DEMO:-$build/run-demo}")
port=${TARNEL_GATEWAY_PORT:-4502}
export TARNEL_BUILD_DIR=$build TARNEL_RUN_PKI=$pki TARNEL_RUN_DEMO=$demo
cd "$HOME"
