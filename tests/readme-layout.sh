#!/usr/bin/env bash
# The README's layout table and the source tree agree: every folder the table
# names exists, and every folder of the tree that holds the project's files
# (the top level and ui/) has its row. Usage: readme-layout.sh SOURCE_DIR
set -u
cd "$1" || exit 1
failed=0
listed=$(sed -n '/^## Layout/,/^## [^L]/p' README.md | sed -n 's/^| `\([^`]*\)\/` |.*/\1/p')
for folder in $listed; do
    [ -d "$folder" ] || { echo "README names $folder/, which is not there"; failed=1; }
done
for folder in $(git ls-files 2>/dev/null | sed -n 's|^\(ui/[^/]*\)/.*|\1|p; s|^\([^/.][^/]*\)/.*|\1|p' | sort -u); do
    # doc/ is listed by its one folder, doc/manual/.
    case $folder in doc) folder=doc/manual ;; esac
    grep -qx "$folder" <<<"$listed" || { echo "README has no row for $folder/"; failed=1; }
done
exit $failed
