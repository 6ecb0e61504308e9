#!/usr/bin/env bash
# Finds, in the texts users read (the manual pages, the READMEs, the
# documents and JSON schemas of docs/), the marks that a mechanical edit
# leaves in prose when it takes a word out or renames one inside a sentence:
#
#   a list with an empty item       "the next volume (B, , ...)"
#   two spaces where a word was     "further volumes end in B,  and so on"
#   "++" without its language       "most ++ code bases"
#   a code span of dots alone       "(`nnnnnnnn.nnB`, `...`, ...)"
#
# A rename is for code; prose is edited by hand, and this keeps what such an
# edit once broke from coming back. Code blocks (``` fences in Markdown,
# .nf/.fi in roff) are left out: their spaces are layout. Run by
# tools/check-format.sh. Prints every hit and exits 1 if there is one.
#
# usage: tools/check-prose.sh [FILE...]
#   (default: man/*.1 README.md bench/README.md docs/*.md docs/*.schema.json)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'man/*.1' README.md bench/README.md 'docs/*.md' 'docs/*.schema.json')
fi

# Each line: the pattern (POSIX extended), a tab, what it means.
patterns=$'
,[[:space:]]*,\ta list item is empty: a word was taken out
[[:alpha:],;]  +[[:alpha:](]\ttwo spaces inside a sentence: a word was taken out
[[:space:](][+][+]\t"++" stands alone: "C++" lost its C
`[.]+`\ta code span holds only dots: its name was taken out'

status=0
for file in "${files[@]}"; do
  # The file's prose lines as "NUMBER<tab>TEXT", without its code blocks
  # (the tab before the text stands where a line's start would).
  prose=$(awk '/^```/ || /^\.nf/ || /^\.fi/ { code = !code; next } !code { print FNR "\t" $0 }' "$file")
  while IFS=$'\t' read -r pattern meaning; do
    [ -n "$pattern" ] || continue
    while IFS= read -r hit; do
      [ -n "$hit" ] || continue
      echo "check-prose: $file:${hit%%$'\t'*}: $meaning: ${hit#*$'\t'}"
      status=1
    done < <(grep -E -- "$pattern" <<<"$prose" || true)
  done <<<"$patterns"
done
[ "$status" -eq 0 ] && echo "prose: no word taken out of a sentence in ${#files[@]} files"
exit "$status"
