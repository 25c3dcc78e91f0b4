#!/usr/bin/env bash
# Sets up, builds, and runs the system's main job on the sample input shipped in samples/.
#
# Without arguments: an unattended run of a batch sequence (an XML workflow with the password-protect batch
# command) over copies of samples/*.pdf, each input moved aside afterwards, then what qpdf says about each
# output. With arguments: pdfhost with them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ $# -gt 0 ]; then
  exec "$build/bin/pdfhost" "$@"
fi

# The run works on copies, with its own settings folder, key and registry: the samples stay as they are.
run="$PWD/build/run/unattended"
rm -rf "$run"
mkdir -p "$run/documents" "$run/protected" "$run/processed" "$run/home/config/Zendrik/Quorvanta"
cp samples/*.pdf "$run/documents/"
# The batch sequence: an XML workflow that password-protects each document (open and permissions passwords,
# no copying, AES-256) and saves it into the "protected" folder (paths in device-independent form).
cat >"$run/protect.xml" <<WORKFLOW
<?xml version="1.0" encoding="UTF-8"?>
<Workflow title="Protect" description="Password-protect and save into a folder">
  <Group label="Protect">
    <Command name="ZNDK_QuorvantaPasswordProtectCommand">
      <Items>
        <Item name="PasswordProtect" type="boolean" value="true"/>
        <Item name="Password" type="text" value="open sesame"/>
        <Item name="PermPassword" type="text" value="Owner-Pa55"/>
        <Item name="CanCopy" type="boolean" value="false"/>
        <Item name="EncryptionMethod" type="integer" value="3"/>
      </Items>
    </Command>
    <Command name="WorkflowPlaybackSaveFiles">
      <Items>
        <Item name="DocSaveDestType" type="string" value="WorkflowPlaybackSaveInAFolder"/>
        <Item name="PreselectedFolderPath" type="text" value="/Z$run/protected"/>
      </Items>
    </Command>
  </Group>
</Workflow>
WORKFLOW
# Unattended: the sequence over the documents folder, each input then moved into "processed" (final action
# 7, "Move to a different folder (create multiple versions)"), no progress dialog.
status=0
HOME="$run/home" XDG_CONFIG_HOME="$run/home/config" QV_REGISTRY_DIR="$run/home/registry" \
  QV_PROTECT_KEY="$run/home/keys/protect.key" \
  QUORVANTASEQU="$run/protect.xml" QUORVANTAALTPATH="$run/documents" QUORVANTAFINAL=7 \
  QUORVANTADEST="$run/processed" QUORVANTANOPROGRESS=yes \
  "$build/bin/pdfhost" || status=$?
echo "pdfhost exit code: $status (log: ${run#"$PWD"/}/home/config/Zendrik/Quorvanta/QuorvantaLog.txt)"
for f in "$run"/protected/*.pdf; do
  echo "== ${f#"$PWD"/}"
  if qpdf --requires-password "$f"; then echo "needs a password to open"; fi
  qpdf --show-encryption --password="open sesame" "$f" |
    grep -E '^(R =|Supplied|print|modify forms|modify other|extract for any|file encryption)'
done
echo "inputs moved to ${run#"$PWD"/}/processed: $(ls "$run/processed" | tr '\n' ' ')"
exit "$status"
