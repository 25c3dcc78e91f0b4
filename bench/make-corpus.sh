#!/usr/bin/env bash
# Builds the benchmark corpus: large real PDFs (manuals of hundreds of pages, made by many producers)
# from Debian documentation packages. The packages are downloaded (apt-get download) and unpacked
# (dpkg-deb -x) below build/corpus/, nothing is installed; their PDFs of at least --min-kb kilobytes are
# gathered into build/corpus/pdf/ (hard links, one flat name each), and build/corpus/pages.txt lists
# every gathered file with its page count and size, largest page count first.
#
#   bench/make-corpus.sh [--min-kb N] [package ...]
#
# Default packages: texlive-pictures-doc texlive-science-doc texlive-publishers-doc erlang-doc maxima-doc
# asymptote-doc (about 560 MB of downloads). Run it again to add packages; what is there is kept.
# build/corpus/split.pdf links the gathered file whose page count is closest to 1,000 (the split benchmark's
# input).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
corpus="$root/build/corpus"
min_kb=1024
packages=()
while [ $# -gt 0 ]; do
  case "$1" in
    --min-kb)
      [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "make-corpus: --min-kb needs a number" >&2; exit 2; }
      min_kb=$2
      shift 2
      ;;
    -h | --help)
      sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "make-corpus: unknown option $1" >&2
      exit 2
      ;;
    *)
      packages+=("$1")
      shift
      ;;
  esac
done
if [ ${#packages[@]} -eq 0 ]; then
  packages=(texlive-pictures-doc texlive-science-doc texlive-publishers-doc erlang-doc maxima-doc asymptote-doc)
fi
for tool in apt-get dpkg-deb qpdf; do
  command -v "$tool" >/dev/null || { echo "make-corpus: $tool is needed" >&2; exit 1; }
done

mkdir -p "$corpus/debs" "$corpus/unpacked" "$corpus/pdf"
cd "$corpus/debs"
for p in "${packages[@]}"; do
  if ! compgen -G "${p}_*.deb" >/dev/null; then
    echo "make-corpus: downloading $p"
    apt-get download -q "$p"
  fi
  deb=$(ls -t "${p}"_*.deb | head -n 1)
  if [ ! -d "$corpus/unpacked/$p" ]; then
    echo "make-corpus: unpacking $deb"
    dpkg-deb -x "$deb" "$corpus/unpacked/$p.partial"
    mv "$corpus/unpacked/$p.partial" "$corpus/unpacked/$p"
  fi
done

# One flat name per file: the package, then the path below its documentation folder.
flat_name() {
  local package=$1 path=$2
  path=${path#"$corpus/unpacked/$package/"}
  path=${path#usr/share/doc/}
  path=${path#"$package"/}
  echo "${package}__${path//\//_}"
}

gathered=0
for p in "${packages[@]}"; do
  while IFS= read -r -d '' file; do
    name=$(flat_name "$p" "$file")
    target="$corpus/pdf/${name%.gz}"
    [ -e "$target" ] && continue
    case "$file" in
      *.gz)
        gzip -dc -- "$file" >"$target.partial" && mv "$target.partial" "$target"
        [ "$(stat -c %s "$target")" -ge $((min_kb * 1024)) ] || rm -f "$target"
        ;;
      *) ln -- "$file" "$target" 2>/dev/null || cp -- "$file" "$target" ;;
    esac
    [ -e "$target" ] && gathered=$((gathered + 1))
  done < <(find "$corpus/unpacked/$p" -type f \( -name '*.pdf' -size "+$((min_kb - 1))k" -o -name '*.pdf.gz' \) -print0)
done

# Page counts (files qpdf cannot count, such as encrypted ones, are listed with 0 pages).
: >"$corpus/pages.txt.partial"
for f in "$corpus"/pdf/*.pdf; do
  [ -e "$f" ] || continue
  pages=$(qpdf --show-npages -- "$f" 2>/dev/null || echo 0)
  printf '%s %s %s\n' "${pages:-0}" "$(stat -c %s "$f")" "$f" >>"$corpus/pages.txt.partial"
done
sort -k1,1nr -k2,2nr "$corpus/pages.txt.partial" >"$corpus/pages.txt"
rm -f "$corpus/pages.txt.partial"

split=$(awk '{ d = $1 - 1000; if (d < 0) d = -d; if (best == "" || d < bestd) { best = $3; bestd = d } } END { print best }' \
  "$corpus/pages.txt")
[ -n "$split" ] && ln -sf "$split" "$corpus/split.pdf"

total=$(wc -l <"$corpus/pages.txt")
bytes=$(awk '{ s += $2 } END { printf "%.0f", s / 1048576 }' "$corpus/pages.txt")
echo "make-corpus: $total PDFs ($bytes MB) in $corpus/pdf ($gathered new); page counts in $corpus/pages.txt"
[ -n "$split" ] && echo "make-corpus: split input $(awk -v f="$split" '$3 == f { print $1 }' "$corpus/pages.txt") pages: $split"
exit 0
