#!/bin/sh
# with-keyring.sh CMD [ARGS...]: runs CMD with a private D-Bus session bus and an unlocked
# gnome-keyring Secret Service (no prompt, no display), in a throwaway HOME.
set -e
T=$(mktemp -d /tmp/veltro-keyring.XXXXXX)
export HOME="$T" XDG_DATA_HOME="$T/share" XDG_RUNTIME_DIR="$T/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
set +e
dbus-run-session -- sh -c 'printf %s test-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' sh "$@"
rc=$?
rm -rf "$T"
exit $rc
