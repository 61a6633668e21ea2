#!/usr/bin/env bash
# The private CUPS print server of the print tests.
#   cups.sh start DIR   start a print server of its own on a private socket and write the socket's path
#                       to DIR/server; the tests make and remove their own printers on it
#   cups.sh stop DIR    stop the server and remove its folder
set -euo pipefail

action=$1
dir=$2

stop_server() {
    if [[ -f "$dir/server" ]]; then
        local root pid
        root=$(dirname "$(cat "$dir/server")")
        if [[ -f "$root/cupsd.pid" ]]; then
            pid=$(cat "$root/cupsd.pid")
            kill -TERM "$pid" 2>/dev/null || true
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        [[ "$root" == /tmp/tandoril-cups.* ]] && rm -rf "$root"
    fi
    rm -rf "$dir"
}

case "$action" in
start)
    stop_server
    mkdir -p "$dir"
    # The server's children run as "lp": its folder is one they can reach, with a short socket path.
    root=$(mktemp -d /tmp/tandoril-cups.XXXXXX)
    chmod 755 "$root"
    mkdir -p "$root"/{spool,cache,state,log,tmp}
    user=lp
    if [[ $(id -u) -ne 0 ]]; then
        user=$(id -un)
    fi
    cat >"$root/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel warn
Browsing Off
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
<Location />
Order allow,deny
Allow all
</Location>
<Policy default>
<Limit All>
Order deny,allow
</Limit>
</Policy>
CONF
    cat >"$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
User $user
Group lp
SystemGroup root
CONF
    echo "$root/cups.sock" >"$dir/server"
    setsid cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" >"$root/log/server.log" 2>&1 </dev/null &
    echo $! >"$root/cupsd.pid"
    for _ in $(seq 1 600); do
        CUPS_SERVER="$root/cups.sock" lpstat -r >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! CUPS_SERVER="$root/cups.sock" lpstat -r >/dev/null 2>&1; then
        echo "cups.sh: the test print server did not start; its log follows" >&2
        cat "$root/log/server.log" "$root/log/error_log" >&2 2>/dev/null || true
        exit 1
    fi
    ;;
stop)
    stop_server
    ;;
esac
