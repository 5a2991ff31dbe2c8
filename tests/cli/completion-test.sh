#!/usr/bin/env bash
# The bash completion of qvx and vesk-ports as bash-completion runs it:
# commands, options of the command typed, .cfg files, and the COM numbers
# the ports folder maps. Usage: completion-test.sh COMPLETION_DIR BIN_DIR
set -u
dir=$1
PATH=$2:$PATH
work=$(mktemp -d /tmp/qvx-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work VESK_PORTS_DIR=$work/ports XDG_CONFIG_HOME=$work/config
mkdir -p "$work/ports" "$work/files"
mkfifo "$work/line3" "$work/line12"
vesk-ports map 3 "$work/line3" >/dev/null && vesk-ports map 12 "$work/line12" >/dev/null || exit 1
touch "$work/files/tank.cfg" "$work/files/notes.txt"

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
source "$dir/qvx"
source "$dir/vesk-ports"

failed=0
# complete FUNCTION EXPECTED WORD...: the completions of the last word.
check()
{
    local fn=$1 expected=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$fn" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    if [ "$got" != "$expected " ]; then
        echo "FAIL: $* -> '$got', expected '$expected '"
        failed=1
    fi
}

cd "$work/files" || exit 1
check _qvx "compare" qvx comp
check _qvx "--keep-going" qvx monitor --k
check _qvx "12 3" qvx upload --port ""
check _qvx "3,12" qvx identity --port 3,1
check _qvx "tank.cfg" qvx download ""
check _qvx "--yes" qvx download tank.cfg --y
check _qvx "1 2 both" qvx monitor --plv ""
check _qvx "history" qvx hist
check _qvx "diff show" qvx history ""
check _qvx "--device" qvx history --dev
check _qvx "--output" qvx history show 3 --o
check _qvx "--no-history" qvx upload --no
check _vesk_ports "map" vesk-ports ma
check _vesk_ports "12" vesk-ports which 1
exit $failed
