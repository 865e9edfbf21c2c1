#!/bin/sh
# tarnel-testregister TOOL PKI: a register folder in a folder other users may
# write is refused, and what was there is left as it was.
tool=$1 pki=$2
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/shared/reg" && chmod 0777 "$root/shared" && echo planted > "$root/shared/reg/ready" || exit 1
for once in "" --once; do
  err=$("$tool" $once "$root/shared/reg" "$pki" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" = 1 ] || { echo "${once:-anew}: exit $rc, not 1: $err"; exit 1; }
  case $err in
    *"$root/shared may be written by other users"*) ;;
    *) echo "${once:-anew}: no refusal naming the folder: $err"; exit 1 ;;
  esac
  [ "$(cat "$root/shared/reg/ready")" = planted ] || { echo "${once:-anew}: the folder was made anew"; exit 1; }
done
echo "refused, left as it was"
