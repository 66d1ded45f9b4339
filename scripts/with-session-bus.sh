#!/bin/sh
# with-session-bus.sh CMD [ARGS...]: runs CMD on a private, empty D-Bus session bus.
T=$(mktemp -d /tmp/veltro-bus.XXXXXX)
export HOME="$T" XDG_RUNTIME_DIR="$T"
unset DISPLAY
dbus-run-session -- "$@"
rc=$?
rm -rf "$T"
exit $rc
