#!/bin/sh
# The tests never touch the real user folder: `snapshot STATE` lists it (and
# every folder the game could take for it) before the tests run, `check STATE`
# after them, and fails when anything was created, changed or removed.
set -eu
mode=$1
state=$2
list() {
  for d in ${ZINT_USER_DIR:+"$ZINT_USER_DIR"} ${XDG_DATA_HOME:+"$XDG_DATA_HOME/zintwold"} "$HOME/.local/share/zintwold"; do
    if [ -e "$d" ] || [ -L "$d" ]; then
      echo "$d:"
      find "$d" -printf '  %P %y %m %s %T@\n' | LC_ALL=C sort
    else
      echo "$d: absent"
    fi
  done
}
case $mode in
  snapshot) list >"$state" ;;
  check)
    if ! list | diff -u "$state" - >&2; then
      echo "the test run created or changed files in the real user folder (above)" >&2
      exit 1
    fi
    ;;
  *) echo "usage: $0 snapshot|check STATE" >&2; exit 2 ;;
esac
