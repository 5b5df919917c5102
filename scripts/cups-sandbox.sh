#!/usr/bin/env bash
# cups-sandbox.sh: a private CUPS scheduler whose queues store every job as a file.
#
# Usage: cups-sandbox.sh COMMAND DIR [ARGS]
#   start DIR             start cupsd (Unix socket DIR/cups.sock, no TCP) and two capture
#                         printers: the raw queue "capture" (the default) writes to DIR/jobs,
#                         "capture2" to DIR/jobs2; write DIR/env for callers to source. The
#                         scheduler's paper is A4, as on a machine whose /etc/papersize says a4,
#                         and it keeps every submitted document as DIR/spool/dNNNNN-001
#   driver-queue DIR NAME PPD
#                         add the queue NAME with the driver PPD (a file), its jobs stored by a
#                         capture printer of its own in DIR/NAME after the driver's filters. A PPD
#                         that the scheduler lists as a model (lpinfo -m) is set up from the model,
#                         as printer set-up tools do, so the scheduler gives it its default paper
#   stop DIR              stop everything started by "start" (safe to repeat)
#   stop-scheduler DIR    kill cupsd only, leaving a dead socket at DIR/cups.sock
#   reject DIR | accept DIR | disable DIR | enable DIR
#                         cupsreject/cupsaccept/cupsdisable/cupsenable on the default queue
#   jobs DIR              one line per job the scheduler knows, oldest first:
#                         ID<TAB>STATE<TAB>JOB-NAME<TAB>DOCUMENT-NAME
#   wait-jobs DIR N [S]   wait up to S seconds (default 30) for N stored jobs of the default
#                         queue, list their files
#   job-attributes DIR ID the attributes the scheduler holds for job ID, one NAME=VALUE a line
#   lpoptions DIR ARGS    lpoptions ARGS as the sandbox's user (its private HOME)
#   delete-default DIR    delete the default queue, so that no default destination is left
#
# Environment: CAPTURE_PRINTER (path of the capture_printer binary, default build/capture_printer
# under the source tree); CUPS_SANDBOX_OWNER (a pid: when that process is gone, the sandbox stops
# itself, so a killed test run leaves no daemons behind).
set -euo pipefail

readonly QUEUE=capture QUEUE2=capture2
SCRIPT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly SCRIPT_DIR
SCRIPT="$SCRIPT_DIR/$(basename "${BASH_SOURCE[0]}")"
readonly SCRIPT
# The admin tools live in sbin, which a non-root PATH often lacks.
export PATH="$PATH:/usr/sbin:/sbin"

die() {
  echo "cups-sandbox: $*" >&2
  exit 1
}

usage() {
  sed -n '2,/^set -euo/p' "$SCRIPT" | grep '^#' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# A caller's CUPS settings must not leak into the tools run from here.
# The client tools' answers are read here, so they must not come in the caller's language.
client_env() {
  env -u LPDEST -u PRINTER LC_ALL=C CUPS_SERVER="$SOCK" CUPS_SERVERROOT="$DIR/client" \
    HOME="$DIR/home" "$@"
}

alive() {
  local pidfile=$1
  [[ -s $pidfile ]] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

# Sends SIGTERM (or the given signal), then SIGKILL if the process is still there after 10 s.
stop_pid() {
  local pidfile=$1 signal=${2:-TERM} pid i
  [[ -s $pidfile ]] || return 0
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill -s "$signal" "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      # A zombie is as good as gone: whoever started it reaps it.
      [[ $(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null) == Z* ]] && break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then kill -s KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$pidfile"
}

# Waits until a process started with setsid leads a session of its own. Until then it is still
# in the caller's process group, and a caller that cleans up that group would take it along.
wait_detached() {
  local pid=$1 i
  for ((i = 0; i < 100; i++)); do
    [[ $(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d ' ' -f 4) == "$pid" ]] && return 0
    sleep 0.05
  done
  die "process $pid did not detach"
}

scheduler_answers() {
  [[ $(client_env lpstat -r 2>/dev/null) == "scheduler is running" ]]
}

write_config() {
  mkdir -p "$DIR/etc" "$DIR/spool/tmp" "$DIR/cache" "$DIR/state" "$DIR/log" "$DIR/jobs" "$DIR/jobs2" \
    "$DIR/home" "$DIR/client"
  # cupsd refuses to run children as root; as root they run as lp, which must be able to reach
  # the spooled files under DIR.
  local user_line=""
  if [[ $(id -u) == 0 ]]; then
    chmod a+x "$DIR"
    if ! runuser -u lp -- test -x "$DIR" 2>/dev/null; then
      die "user lp cannot reach $DIR; put the sandbox where every user can enter (e.g. /tmp)"
    fi
  else
    # Unprivileged, the scheduler can only run its children as the user it already is.
    user_line="User $(id -un)"
  fi
  cat >"$DIR/etc/cups-files.conf" <<EOF
ServerRoot $DIR/etc
RequestRoot $DIR/spool
TempDir $DIR/spool/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ServerKeychain $DIR/etc/ssl
AccessLog $DIR/log/access_log
ErrorLog $DIR/log/error_log
PageLog $DIR/log/page_log
Printcap $DIR/state/printcap
CreateSelfSignedCerts no
$user_line
EOF
  # No TCP port and no authentication: only the socket's file permissions guard the scheduler.
  # Job names stay visible to every user, so tests can read them back.
  cat >"$DIR/etc/cupsd.conf" <<EOF
LogLevel debug
MaxLogSize 0
Listen $SOCK
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultShared No
ErrorPolicy abort-job
PreserveJobHistory Yes
PreserveJobFiles Yes
# What "Auto" would read from the machine's /etc/papersize: new queues default to A4 where their
# driver offers it.
DefaultPaperSize A4
# No cap on jobs waiting for the printer: a test that prints in a tight loop may run ahead of
# the backend, which the default cap of 500 active jobs would turn into refused jobs.
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

# Starts a capture printer storing into DIR/$1 and sets PORT to its port.
start_capture() {
  local name=$1 capture=${CAPTURE_PRINTER:-$SCRIPT_DIR/../build/capture_printer} i
  [[ -x $capture ]] || die "capture printer not found at $capture (set CAPTURE_PRINTER)"
  : >"$DIR/$name.port"
  setsid "$capture" --port 0 --dir "$DIR/$name" </dev/null >"$DIR/$name.port" \
    2>>"$DIR/log/$name.log" &
  echo $! >"$DIR/$name.pid"
  wait_detached $!
  for ((i = 0; i < 100; i++)); do
    PORT=$(head -n 1 "$DIR/$name.port")
    [[ -n $PORT ]] && return 0
    alive "$DIR/$name.pid" || break
    sleep 0.1
  done
  cat "$DIR/log/$name.log" >&2 || true
  die "capture printer did not start"
}

start_scheduler() {
  local i
  cupsd -t -c "$DIR/etc/cupsd.conf" -s "$DIR/etc/cups-files.conf" >"$DIR/log/cupsd-check" 2>&1 ||
    {
      cat "$DIR/log/cupsd-check" >&2
      die "cupsd rejects the configuration"
    }
  # Only its own variables: cupsd hands some of its environment on to backends.
  setsid env -i PATH="$PATH" LANG=C cupsd -f -c "$DIR/etc/cupsd.conf" \
    -s "$DIR/etc/cups-files.conf" </dev/null >>"$DIR/log/cupsd.out" 2>&1 &
  echo $! >"$DIR/cupsd.pid"
  wait_detached $!
  for ((i = 0; i < 300; i++)); do
    scheduler_answers && return 0
    alive "$DIR/cupsd.pid" || break
    sleep 0.1
  done
  tail -n 20 "$DIR/log/cupsd.out" "$DIR/log/error_log" >&2 2>/dev/null || true
  die "cupsd did not come up on $SOCK"
}

create_queue() {
  local queue=$1 port=$2
  # No PPD and no -m: CUPS 2.4 then makes a raw queue that hands each document to the backend
  # byte for byte. A 30 s connect timeout makes a job to a dead listener abort instead of
  # retrying for days.
  client_env lpadmin -p "$queue" -v "socket://127.0.0.1:$port/?contimeout=30" -E ||
    die "lpadmin could not create the queue $queue"
  client_env lpstat -a "$queue" | grep -q "accepting requests" || die "$queue is not accepting"
}

# The model name under which the scheduler lists a PPD file, if it does.
model_of() {
  local file=$1 relative
  [[ $file == /usr/share/ppd/* ]] || return 0
  relative=${file#/usr/share/ppd/}
  client_env lpinfo -m 2>/dev/null | awk -v rel="$relative" '
    { n = length($1) - length(rel) } n >= 0 && substr($1, n + 1) == rel && (n == 0 || substr($1, n, 1) == "/") { print $1; exit }'
}

cmd_driver_queue() {
  local queue=$1 ppd=$2 model
  [[ $queue =~ ^[A-Za-z0-9_-]+$ ]] || die "bad queue name $queue"
  [[ -f $ppd ]] || die "no PPD file $ppd"
  [[ $queue != jobs* && $queue != cupsd && $queue != watch ]] || die "reserved name $queue"
  mkdir -p "$DIR/$queue"
  start_capture "$queue"
  create_queue "$queue" "$PORT"
  model=$(model_of "$ppd")
  # lpadmin uploads a PPD given together with other settings as a file, which the scheduler
  # takes as it is; a model named alone is set up by the scheduler itself, with its paper.
  if [[ -n $model ]]; then
    client_env lpadmin -p "$queue" -m "$model" 2>/dev/null || die "lpadmin could not set the model of $queue"
  else
    client_env lpadmin -p "$queue" -P "$ppd" 2>/dev/null || die "lpadmin could not set the PPD of $queue"
  fi
  echo "$DIR/$queue"
}

make_default() {
  client_env lpadmin -d "$QUEUE" || die "lpadmin could not make $QUEUE the default"
  [[ $(client_env lpstat -d) == *": $QUEUE" ]] || die "$QUEUE is not the default destination"
}

# Stops the sandbox once the owner process is gone, however that process ended.
start_watch() {
  local owner=${CUPS_SANDBOX_OWNER:-}
  [[ -n $owner ]] || return 0
  kill -0 "$owner" 2>/dev/null || die "CUPS_SANDBOX_OWNER $owner is not running"
  # shellcheck disable=SC2016 # the inner script takes its values as arguments
  setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; exec "$2" stop "$3"' \
    watch "$owner" "$SCRIPT" "$DIR" </dev/null \
    >>"$DIR/log/watch.log" 2>&1 &
  echo $! >"$DIR/watch.pid"
  wait_detached $!
}

# DIR/env is for shells to source; DIR/env.list holds the same settings as plain NAME=VALUE
# lines for programs. A private HOME and CUPS_SERVERROOT keep the user's and the machine's
# lpoptions and client.conf out of the way.
write_env() {
  local pair q
  {
    printf '# Settings for printing on the sandbox in %s.\n' "$DIR"
    printf '%s\n' "CUPS_SERVER=$SOCK" "CUPS_SERVERROOT=$DIR/client" "HOME=$DIR/home" \
      "CUPS_SANDBOX_DIR=$DIR" "CUPS_SANDBOX_JOBS=$DIR/jobs"
  } >"$DIR/env.list"
  {
    printf '# Source this to print on the sandbox in %s.\n' "$DIR"
    while IFS= read -r pair; do
      [[ $pair == \#* ]] && continue
      printf -v q '%q' "${pair#*=}"
      printf 'export %s=%s\n' "${pair%%=*}" "$q"
    done <"$DIR/env.list"
    printf 'unset LPDEST PRINTER\n'
  } >"$DIR/env"
}

cmd_start() {
  if alive "$DIR/cupsd.pid" || alive "$DIR/jobs.pid" || alive "$DIR/jobs2.pid"; then
    die "a sandbox is already running in $DIR"
  fi
  # sun_path holds 108 bytes including the terminating NUL.
  ((${#SOCK} < 108)) || die "socket path too long: $SOCK"
  command -v cupsd >/dev/null || die "cupsd not found (install the cups package)"
  trap 'cmd_stop >/dev/null 2>&1 || true' EXIT
  write_config
  start_capture jobs
  local port1=$PORT
  start_capture jobs2
  local port2=$PORT
  start_scheduler
  create_queue "$QUEUE" "$port1"
  create_queue "$QUEUE2" "$port2"
  make_default
  start_watch
  write_env
  trap - EXIT
  echo "$DIR/env"
}

cmd_stop() {
  # The watcher itself ends up here, with its own pid in watch.pid.
  if [[ -s $DIR/watch.pid && $(cat "$DIR/watch.pid") == "$$" ]]; then
    rm -f "$DIR/watch.pid"
  else
    stop_pid "$DIR/watch.pid"
  fi
  stop_pid "$DIR/cupsd.pid"
  local pidfile
  # Every capture printer: the two of "start" and those of driver queues.
  for pidfile in "$DIR"/*.pid; do
    [[ -e $pidfile && $pidfile != "$DIR/watch.pid" ]] && stop_pid "$pidfile"
  done
  return 0
}

cmd_jobs() {
  local test_file="$DIR/get-jobs.test" uri report
  # cupsd drops a finished job's attributes from memory within a second and answers job-name
  # from what is left, which is empty. Asking for job-printer-state-message as well makes it
  # reload the job first.
  cat >"$test_file" <<'EOF'
{
  NAME "Get all jobs"
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR language attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes job-id,job-state,job-name,document-name-supplied,job-printer-state-message
  STATUS successful-ok
}
EOF
  # A host name that is a percent-encoded path makes ipptool use the Unix socket.
  uri="ipp://$(printf %s "$SOCK" | sed 's,%,%25,g; s,/,%2F,g')/"
  # The verbose report lists every job's attributes, one per line, jobs split by a separator.
  # Values come escaped as \" and \\; undo that.
  report=$(client_env ipptool -t -v -T 10 "$uri" "$test_file") ||
    die "the scheduler did not list its jobs"
  printf '%s\n' "$report" | awk '
    function flush() {
      if (id != "") printf "%s\t%s\t%s\t%s\n", id, state, name, doc
      id = state = name = doc = ""
    }
    function unescape(s,   out, i, c) {
      out = ""
      for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "\\" && i < length(s)) { i++; c = substr(s, i, 1) }
        out = out c
      }
      return out
    }
    /^ *-- separator --$/ { flush(); next }
    /^ *job-id \(integer\) = / { id = $NF; next }
    /^ *job-state \(enum\) = / { state = $NF; next }
    /^ *job-name \([a-zA-Z]+\) = / { sub(/^[^=]*= /, ""); name = unescape($0); next }
    /^ *document-name-supplied \([a-zA-Z]+\) = / { sub(/^[^=]*= /, ""); doc = unescape($0) }
    END { flush() }' | sort -n
}

cmd_job_attributes() {
  local id=$1 test_file="$DIR/get-job-attributes.test" uri report
  [[ $id =~ ^[0-9]+$ ]] || usage
  cat >"$test_file" <<'EOF'
{
  NAME "Get job attributes"
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR language attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job_id
  ATTR keyword requested-attributes all
  STATUS successful-ok
}
EOF
  uri="ipp://$(printf %s "$SOCK" | sed 's,%,%25,g; s,/,%2F,g')/"
  report=$(client_env ipptool -t -v -T 10 -d "job_id=$id" "$uri" "$test_file") ||
    die "the scheduler did not give the attributes of job $id"
  # The response's attributes follow its status line, one "name (type) = value" a line.
  printf '%s\n' "$report" | sed -n '/status-code = /,$p' |
    sed -n 's/^ *\([a-zA-Z0-9-]*\) ([^)]*) = \(.*\)$/\1=\2/p'
}

cmd_wait_jobs() {
  local want=$1 seconds=${2:-30} i files
  [[ $want =~ ^[0-9]+$ && $seconds =~ ^[0-9]+$ ]] || usage
  for ((i = 0; i <= seconds * 10; i++)); do
    mapfile -t files < <(find "$DIR/jobs" -maxdepth 1 -name 'job-*.prn' | sort)
    if ((${#files[@]} >= want)); then
      printf '%s\n' "${files[@]}"
      return 0
    fi
    sleep 0.1
  done
  echo "cups-sandbox: only ${#files[@]} of $want jobs arrived in $seconds s; the scheduler says:" >&2
  cmd_jobs >&2 || true
  grep -E '^[EW] ' "$DIR/log/error_log" | tail -n 10 >&2 || true
  exit 1
}

[[ $# -ge 2 ]] || usage
COMMAND=$1
[[ $COMMAND == start ]] && mkdir -p "$2"
[[ -d $2 ]] || die "no sandbox folder $2"
DIR=$(cd "$2" && pwd)
SOCK=$DIR/cups.sock
PORT=""
shift 2
case $COMMAND in
  start) cmd_start ;;
  stop) cmd_stop ;;
  stop-scheduler)
    # SIGKILL, so the socket file stays behind as a crashed scheduler would leave it.
    stop_pid "$DIR/cupsd.pid" KILL
    ;;
  reject) client_env cupsreject "$QUEUE" ;;
  accept) client_env cupsaccept "$QUEUE" ;;
  disable) client_env cupsdisable "$QUEUE" ;;
  enable) client_env cupsenable "$QUEUE" ;;
  jobs) cmd_jobs ;;
  job-attributes)
    [[ $# -ge 1 ]] || usage
    cmd_job_attributes "$1"
    ;;
  lpoptions) client_env lpoptions "$@" ;;
  driver-queue)
    [[ $# -ge 2 ]] || usage
    cmd_driver_queue "$1" "$2"
    ;;
  delete-default) client_env lpadmin -x "$QUEUE" ;;
  wait-jobs)
    [[ $# -ge 1 ]] || usage
    cmd_wait_jobs "$@"
    ;;
  *) usage ;;
esac
