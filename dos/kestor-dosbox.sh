#!/usr/bin/env bash
# kestor-dosbox: runs DOSBox, with the same words, so that a DOS program's KESTOR call prints
# through kestor: KESTOR.COM on a drive of its own, first on the DOS PATH, and kestor-watch
# carrying out its requests on the drives DOSBox mounts.
set -euo pipefail

here=$(dirname "$(readlink -f "$0")")
watch=$here/kestor-watch
stub=$here/dos/KESTOR.COM
[[ -f $stub ]] || stub=$here/../share/kestor/dos/KESTOR.COM
dosbox=dosbox

say() { echo "kestor-dosbox: $*" >&2; }
[[ -x $watch ]] || { say "kestor-watch is missing beside this program ($watch)"; exit 1; }
[[ -f $stub ]] || { say "KESTOR.COM is missing ($stub)"; exit 1; }
command -v "$dosbox" > /dev/null || { say "dosbox is not installed (apt install dosbox)"; exit 1; }

# The words of one autoexec line, as DOSBox splits them: at blanks, "..." kept together.
split_line() {
  local line=$1 word="" quoted=false c i
  words=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == '"' ]]; then
      quoted=$([[ $quoted == true ]] && echo false || echo true)
    elif [[ $quoted == false && ( $c == ' ' || $c == $'\t' ) ]]; then
      [[ -n $word ]] && words+=("$word")
      word=""
    else
      word+=$c
    fi
  done
  [[ -n $word ]] && words+=("$word")
  return 0
}

# drives[LETTER] = host folder, from the MOUNT commands DOSBox will run, the first mount of a
# letter winning as it does in DOSBox.
declare -A drives=()
read_mount() {
  local line=$1 letter="" path="" skip_next=false w
  line=${line#"${line%%[![:space:]]*}"}
  line=${line#@}
  split_line "$line"
  ((${#words[@]} >= 1)) || return 0
  case ${words[0],,} in
    mount | mount.com | z:\\mount | z:\\mount.com) ;;
    *) return 0 ;;
  esac
  for w in "${words[@]:1}"; do
    if [[ $skip_next == true ]]; then skip_next=false; continue; fi
    case ${w,,} in
      -u) return 0 ;;
      -t | -size | -label | -freesize | -ioctl | -usecd | -aspi | -noioctl) skip_next=true ;;
      -*) ;;
      *) if [[ -z $letter ]]; then letter=$w; elif [[ -z $path ]]; then path=$w; fi ;;
    esac
  done
  letter=${letter%:}
  [[ $letter =~ ^[A-Za-z]$ && -n $path ]] || return 0
  letter=${letter^^}
  [[ -z ${drives[$letter]:-} ]] || return 0
  # DOSBox takes a leading ~ as the home folder.
  [[ $path == \~ || $path == \~/* ]] && path=$HOME${path:1}
  [[ $path == /* ]] || path=$PWD/$path
  [[ -d $path ]] || return 0
  drives[$letter]=$path
}

read_config() {
  local file=$1 line in_autoexec=false
  [[ -r $file ]] || return 0
  while IFS= read -r line || [[ -n $line ]]; do
    line=${line%$'\r'}
    if [[ $line =~ ^[[:space:]]*\[([A-Za-z0-9_]+)\] ]]; then
      [[ ${BASH_REMATCH[1],,} == autoexec ]] && in_autoexec=true || in_autoexec=false
    elif [[ $in_autoexec == true ]]; then
      read_mount "$line"
    fi
  done < "$file"
}

# The words as DOSBox takes them: the config files it reads, the -c commands, a folder or program
# to start.
args=("$@")
confs=()
commands=()
userconf=false
start=""
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i],,} in
    -conf) ((i + 1 < ${#args[@]})) && confs+=("${args[i + 1]}"); ((++i)) ;;
    -c) ((i + 1 < ${#args[@]})) && commands+=("${args[i + 1]}"); ((++i)) ;;
    -userconf) userconf=true ;;
    -lang | -machine | -socket | -editconf | -opencaptures | -scaler | -forcescaler) ((++i)) ;;
    -*) ;;
    *) [[ -n $start ]] || start=${args[i]} ;;
  esac
done

# DOSBox reads, with no -conf, ./dosbox.conf, else its own in ~/.dosbox. Another -conf (ours)
# would stop that, so the one it would have read is named after ours.
primary=""
version=$("$dosbox" -version 2> /dev/null | sed -n 's/^DOSBox version \([^,]*\),.*/\1/p' | head -n 1)
[[ -n $version ]] && primary=$HOME/.dosbox/dosbox-$version.conf
default_confs=()
if [[ $userconf == true && -n $primary ]]; then
  default_confs+=("$primary")
fi
if ((${#confs[@]} == 0)) && [[ $userconf == false ]]; then
  if [[ -r dosbox.conf ]]; then
    default_confs+=("$PWD/dosbox.conf")
  elif [[ -n $primary && -r $primary ]]; then
    default_confs+=("$primary")
  fi
fi
for conf in "${default_confs[@]}" "${confs[@]}"; do read_config "$conf"; done
for command in "${commands[@]}"; do read_mount "$command"; done
if [[ -n $start && -z ${drives[C]:-} ]]; then
  if [[ -d $start ]]; then
    drives[C]=$(readlink -f "$start")
  elif [[ -f $start ]]; then
    drives[C]=$(dirname "$(readlink -f "$start")")
  fi
fi

# The spool's drive: K (for kestor) when free, else the next free letter.
spool_letter=""
for letter in K L M N O P Q R S T U V W X Y J I H G F E D; do
  if [[ -z ${drives[$letter]:-} ]]; then spool_letter=$letter; break; fi
done
[[ -n $spool_letter ]] || { say "no drive letter is free for KESTOR"; exit 1; }

# A private session folder: the spool (the drive DOS sees) and our config.
base=${XDG_RUNTIME_DIR:-}
[[ -n $base && -d $base && -w $base ]] || base=${TMPDIR:-/tmp}
session=$(mktemp -d "$base/kestor-dosbox.XXXXXXXX")
chmod 0700 "$session"
watcher=""
dosbox_pid=""
# shellcheck disable=SC2317  # called by the traps below
cleanup() {
  trap - EXIT INT TERM HUP
  if [[ -n $dosbox_pid ]]; then kill "$dosbox_pid" 2> /dev/null || true; fi
  if [[ -n $watcher ]]; then
    kill "$watcher" 2> /dev/null || true
    wait "$watcher" 2> /dev/null || true
  fi
  rm -rf -- "$session"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

spool=$session/spool
mkdir -m 0700 "$spool"
cp -- "$stub" "$spool/KESTOR.COM"
# Run before the user's autoexec lines: DOSBox runs the [autoexec] of its config files in order.
printf '[autoexec]\r\n@mount %s "%s" > NUL\r\n@set PATH=%s:\\;%%PATH%%\r\n@set KESTOR_SPOOL=%s:\\\r\n' \
  "$spool_letter" "$spool" "$spool_letter" "$spool_letter" > "$session/kestor.conf"

table=()
for letter in "${!drives[@]}"; do table+=("$letter=${drives[$letter]}"); done
"$watch" "$spool" "${table[@]}" &
watcher=$!

dosbox_args=(-conf "$session/kestor.conf")
for conf in "${default_confs[@]}"; do dosbox_args+=(-conf "$conf"); done
for ((i = 0; i < ${#args[@]}; i++)); do
  [[ ${args[i],,} == -userconf ]] || dosbox_args+=("${args[i]}")
done
# In the background, so that a signal to this script is handled at once and ends DOSBox too.
"$dosbox" "${dosbox_args[@]}" &
dosbox_pid=$!
status=0
wait "$dosbox_pid" || status=$?
dosbox_pid=""
exit "$status"
