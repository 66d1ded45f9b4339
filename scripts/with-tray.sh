#!/bin/sh
# with-tray.sh CMD [ARGS...]: runs CMD under Xvfb with an XEmbed system tray host (trayer) and a
# private D-Bus session.
T=$(mktemp -d /tmp/veltro-tray.XXXXXX)
export HOME="$T" XDG_RUNTIME_DIR="$T" QT_QPA_PLATFORM=xcb
xvfb-run -a dbus-run-session -- sh -c 'trayer --edge top --align right --widthtype request --height 24 & T=$!; sleep 1; "$@"; rc=$?; kill $T; exit $rc' sh "$@"
rc=$?
rm -rf "$T"
exit $rc
