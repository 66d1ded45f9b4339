#!/bin/sh
# with-virtual-mic.sh CMD [ARGS...]: runs CMD with a private PulseAudio server whose default
# source "vmic" hears a 440 Hz tone (a null sink and a virtual source over its monitor).
T=$(mktemp -d /tmp/veltro-pulse.XXXXXX)
export XDG_RUNTIME_DIR="$T" HOME="$T"
unset PULSE_SERVER
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=vsink" \
  --load="module-virtual-source source_name=vmic master=vsink.monitor" >"$T/pa.log" 2>&1 &
PA=$!
i=0
until pactl info >/dev/null 2>&1; do
  i=$((i+1))
  if [ $i -gt 50 ]; then cat "$T/pa.log"; kill $PA 2>/dev/null; rm -rf "$T"; exit 1; fi
  sleep 0.1
done
pactl set-default-source vmic
gst-launch-1.0 -q audiotestsrc freq=440 ! audioconvert ! pulsesink device=vsink >/dev/null 2>&1 &
TONE=$!
"$@"
rc=$?
kill $TONE $PA 2>/dev/null
wait $TONE $PA 2>/dev/null
rm -rf "$T"
exit $rc
