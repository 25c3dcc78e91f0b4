#!/usr/bin/env bash
# Sets up, builds, and runs the system's main job on the sample input shipped in samples/.
#
# Without arguments: "Password Protect Multiple Documents..." on copies of samples/*.pdf, the dialogs
# answered from an answers file (open and permissions passwords, restricted permissions; AES-256 from
# samples/settings/Quorvanta.cfs), then what qpdf says about each output. With arguments: pdfhost with them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ $# -gt 0 ]; then
  exec "$build/bin/pdfhost" "$@"
fi

# The run works on copies, with its own settings folder, key and registry: the samples stay as they are.
run="$PWD/build/run/password-protect"
rm -rf "$run"
mkdir -p "$run/documents" "$run/home/config/Zendrik/Quorvanta"
cp samples/*.pdf "$run/documents/"
cp samples/settings/Quorvanta.cfs "$run/home/config/Zendrik/Quorvanta/"
cat >"$run/answers.txt" <<ANSWERS
# Password Protect Multiple Documents...: add the folder, set the passwords and permissions, confirm
folder $run/documents
dialog CDlgAddFiles
  click 1092                    # Add Folder... (answered by the folder line above)
  click 1                       # OK
end
dialog 120
  check 1224 on                 # Require a password to open output documents
  type 1018 "open sesame"
  type 4040 "open sesame"
  check 1225 on                 # Restrict editing or printing of output documents
  type 4041 "Owner-Pa55"
  type 4042 "Owner-Pa55"
  select 4046 "Filling Forms and Signing Only"
  select 4047 "Low Resolution (150 dpi)"
  check 4048 off                # no copying of content
  click 1
end
alert ok                        # "Press OK button to start password-protecting files. ..."
ANSWERS
HOME="$run/home" XDG_CONFIG_HOME="$run/home/config" QV_REGISTRY_DIR="$run/home/registry" \
  QV_PROTECT_KEY="$run/home/keys/protect.key" \
  "$build/bin/pdfhost" --menu ZNDK:QuorvantaPasswordProtect --answers "$run/answers.txt"
for f in "$run"/documents/*.pdf; do
  echo "== ${f#"$PWD"/}"
  if qpdf --requires-password "$f"; then echo "needs a password to open"; fi
  qpdf --show-encryption --password="open sesame" "$f" |
    grep -E '^(R =|Supplied|print|modify forms|modify other|extract for any|file encryption)'
done
