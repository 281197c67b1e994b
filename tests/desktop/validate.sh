#!/usr/bin/env bash
# Runs the desktop's validators on the installed files: validate.sh desktop|metainfo PREFIX.
# A remark of any severity fails, since the software centres show the pedantic ones too.
set -uo pipefail
what=$1 prefix=$2
need() {
  command -v "$1" >/dev/null || { echo "$1 is missing: install $2 (scripts/setup.sh)"; exit 1; }
}
failed=0
case $what in
  desktop)
    need desktop-file-validate desktop-file-utils
    files=("$prefix"/share/applications/*.desktop)
    [ ${#files[@]} -eq 3 ] || { echo "expected 3 desktop files, found ${#files[@]}"; exit 1; }
    for f in "${files[@]}"; do
      out=$(desktop-file-validate "$f" 2>&1) || failed=1
      [ -z "$out" ] || { echo "$out"; failed=1; }
    done
    ;;
  metainfo)
    need appstreamcli appstream
    files=("$prefix"/share/metainfo/*.metainfo.xml)
    [ ${#files[@]} -eq 3 ] || { echo "expected 3 metainfo files, found ${#files[@]}"; exit 1; }
    # Each record alone, then the installed tree: the records with their desktop files
    # and icons.
    report() {
      if grep -Eq '^[EWIP]: ' <<<"$1"; then
        echo "$1"
        failed=1
      fi
    }
    out=$(appstreamcli validate --no-net --pedantic --no-color "${files[@]}" 2>&1) || failed=1
    report "$out"
    out=$(appstreamcli validate-tree --no-net --pedantic --no-color "$prefix" 2>&1) || failed=1
    report "$out"
    ;;
esac
exit $failed
