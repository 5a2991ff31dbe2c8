#!/usr/bin/env bash
# ui/kit names no program: no line of it mentions res/ or QVX but a comment
# on what the kit is for, it links no resource library of the program, and
# its library needs no symbol that one defines.
#     kit-knows-no-program.sh SOURCE_DIR KIT_LIBRARY KIT_LINKS RES_LIBRARY...
set -euo pipefail
src=$1 kit=$2 links=$3
shift 3
status=0

# A comment line is "// ..." or "# ..." (an #include is no comment).
hits=$(cd "$src" && grep -rn 'res/\|QVX' ui/kit || true)
code=$(printf '%s\n' "$hits" | grep -v '^$' | grep -Ev '^[^:]+:[0-9]+:[[:space:]]*(//|#[[:space:]]|#$)' || true)
if [ -n "$code" ]; then
  echo "ui/kit names the program outside comments:" >&2
  printf '%s\n' "$code" >&2
  status=1
fi

IFS=';' read -r -a linked <<<"$links"
for lib in "${linked[@]}"; do
  case $lib in
    qvx_res | qvx_res_text | *libqvx_res*)
      echo "ui/kit links $lib" >&2
      status=1
      ;;
  esac
done

needed=$(nm -u "$kit" | awk '{print $NF}' | sort -u)
for res in "$@"; do
  defined=$(nm -g --defined-only "$res" | awk 'NF == 3 {print $3}' | sort -u)
  both=$(comm -12 <(printf '%s\n' "$needed") <(printf '%s\n' "$defined"))
  if [ -n "$both" ]; then
    echo "ui/kit needs symbols of $(basename "$res"):" >&2
    printf '%s\n' "$both" | c++filt >&2
    status=1
  fi
done
exit $status
