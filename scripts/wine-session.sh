#!/usr/bin/env bash
# Starts or stops the Wine session that the tests run in: a PulseAudio null
# sink, Xvfb on a free display, a persistent wineserver on the project's own
# prefix and Wine's desktop process, all detached so that no pipe of ctest's
# is held.
#   wine-session.sh start <state-dir>   prints "export ..." lines to eval
#   wine-session.sh stop  <state-dir>
# With TL_KEEP_DISPLAY=1 and DISPLAY set, the existing display is used.
set -euo pipefail
cmd=$1
state=$(mkdir -p "$2" && cd "$2" && pwd)
prefix="$state/wineprefix"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No debugger on a crash: the program ends at once with a failing code
# instead of waiting for one.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe="

# A PulseAudio daemon of the session's own with a null sink as the default
# sink: DirectSound and DirectShow playback need a device, and the null sink
# runs in real time.
start_pulse() {
    command -v pulseaudio >/dev/null || return 0
    export XDG_RUNTIME_DIR="$state/pulse-runtime" PULSE_RUNTIME_PATH="$state/pulse-runtime/pulse"
    mkdir -p "$PULSE_RUNTIME_PATH" && chmod 700 "$XDG_RUNTIME_DIR"
    HOME="$state" pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit --system=false \
        -n --load="module-null-sink sink_name=tlnull" --load="module-native-protocol-unix auth-anonymous=1" \
        --log-target=file:"$state/pulse.log" </dev/null >/dev/null 2>&1 || true
    HOME="$state" pactl set-default-sink tlnull </dev/null >/dev/null 2>&1 || true
}

stop_pulse() {
    [ -d "$state/pulse-runtime" ] || return 0
    XDG_RUNTIME_DIR="$state/pulse-runtime" PULSE_RUNTIME_PATH="$state/pulse-runtime/pulse" HOME="$state" \
        pulseaudio --kill </dev/null >/dev/null 2>&1 || true
}

stop() {
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    if [ -f "$state/xvfb.pid" ]; then
        kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
        rm -f "$state/xvfb.pid" "$state/display"
    fi
    stop_pulse
}

start() {
    stop
    mkdir -p "$prefix"
    start_pulse
    if [ "${TL_KEEP_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        boot
        return
    fi
    local n="" attempt
    # Two sessions starting at once can race for the same display: retry.
    for attempt in 1 2 3; do
        n=$(start_xvfb) && break
    done
    [ -n "$n" ] || { echo "wine-session: Xvfb did not start" >&2; cat "$state/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$n"
    boot
}

start_xvfb() {  # prints the display number
    local n="" i
    exec 3<> <(:)
    setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 </dev/null >/dev/null 2>"$state/xvfb.log" &
    local pid=$!
    for i in $(seq 1 100); do
        read -r -t 0.1 n <&3 && break || true
    done
    exec 3<&-
    if [ -z "$n" ] || ! kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        return 1
    fi
    echo "$pid" > "$state/xvfb.pid"
    echo "$n"
}

# Wine's own Tahoma is found only inside the prefix; the UI's other faces
# have no free metric-compatible twins, so they map to DejaVu.
install_fonts() {
    local f fonts="$prefix/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    for f in tahoma.ttf tahomabd.ttf; do
        [ -f "/usr/share/wine/fonts/$f" ] && cp -u "/usr/share/wine/fonts/$f" "$fonts/"
    done
    return 0
}

replace_fonts() {
    [ -f "$prefix/.fonts" ] && return 0
    local key='HKCU\Software\Wine\Fonts\Replacements'
    "$wine" reg add "$key" /v Georgia /t REG_SZ /d "DejaVu Serif" /f </dev/null >/dev/null 2>&1 &&
        "$wine" reg add "$key" /v "Trebuchet MS" /t REG_SZ /d "DejaVu Sans" /f </dev/null >/dev/null 2>&1 &&
        touch "$prefix/.fonts"
    return 0
}

boot() {
    if [ ! -f "$prefix/.booted" ]; then
        # A brand-new prefix leaves services stuck after its first boot: boot twice.
        "$wine" wineboot --init </dev/null >/dev/null 2>&1
        "$wineserver" -k </dev/null >/dev/null 2>&1 || true
        "$wineserver" -w </dev/null >/dev/null 2>&1 || true
        touch "$prefix/.booted"
    fi
    install_fonts
    setsid "$wineserver" -p </dev/null >/dev/null 2>&1
    replace_fonts
    "$wine" wineboot </dev/null >/dev/null 2>&1
    setsid "$wine" explorer.exe /desktop </dev/null >/dev/null 2>&1 &
    local pulse=""
    [ -n "${PULSE_RUNTIME_PATH:-}" ] && pulse=" XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR PULSE_RUNTIME_PATH=$PULSE_RUNTIME_PATH"
    echo "export${pulse} DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES='$WINEDLLOVERRIDES'"
}

case "$cmd" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop <state-dir>" >&2; exit 2 ;;
esac
