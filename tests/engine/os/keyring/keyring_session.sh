#!/bin/sh
# Runs the keyring check inside a D-Bus session of its own with gnome-keyring
# unlocked on a throwaway home (never the player's keyring). Exit 77 (ctest:
# skipped) when no such session can be started here.
check="$1"
command -v dbus-run-session >/dev/null 2>&1 || { echo "keyring: no dbus-run-session; skipped"; exit 77; }
command -v gnome-keyring-daemon >/dev/null 2>&1 || { echo "keyring: no gnome-keyring-daemon; skipped"; exit 77; }
home="$(mktemp -d)" || exit 1
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- sh -c '
  printf "zint-test\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 ||
    { echo "keyring: gnome-keyring did not start; skipped"; exit 77; }
  exec "$0" --gtest_brief=1' "$check"
