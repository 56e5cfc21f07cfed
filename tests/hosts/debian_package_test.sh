#!/usr/bin/env bash
# The Debian package as a user gets it: built from the `package` preset, its control data and
# file list read back with dpkg-deb, then unpacked into a scratch root and checked there: the
# layout, the link XScreenSaver finds the saver by, the desktop entries (desktop-file-validate),
# the description xscreensaver-settings reads, the saver starting from the package, and
# lintian's verdict.
#
#   debian_package_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
scratch=$(mktemp -d /tmp/pluvo-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

cd "$source_dir"
# The release build; the test build's sanitizer settings must not reach it.
unset ASAN_OPTIONS UBSAN_OPTIONS LD_PRELOAD
cmake --preset package > "$scratch/configure.log" || { cat "$scratch/configure.log"; exit 1; }
cmake --build --preset package -j 2 > "$scratch/build.log" || { cat "$scratch/build.log"; exit 1; }
rm -f build/package/pluvo-screen-saver_*.deb
cpack --preset package > "$scratch/cpack.log" || { cat "$scratch/cpack.log"; exit 1; }

version=$(sed -n 's/^project(PluvoScreenSaver VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb=build/package/pluvo-screen-saver_${version}_${arch}.deb
[ -f "$deb" ] || { echo "FAIL: cpack made no $deb" >&2; ls build/package >&2; exit 1; }

# --- control data ---------------------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = pluvo-screen-saver ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = x11 ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[ "$(dpkg-deb --info "$deb" | grep -c '^  \S')" -ge 3 ] || fail "the long description has fewer than 3 lines"
depends=$(field Depends)
for library in libc6 libsdl2-2.0-0 libopenal1 libvorbisfile3 libjpeg62-turbo libx11-6 libxrandr2; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ "$depends" != *libasan* && "$depends" != *libubsan* ]] || fail "a sanitizer build was packaged: $depends"

# --- file list: exactly these files, besides folders ---------------------------------------
# `dpkg-deb --contents`: mode owner size date time name [-> target]; names may hold blanks.
dpkg-deb --contents "$deb" > "$scratch/contents"
awk '{ name = $6; for (i = 7; i <= NF; ++i) name = name " " $i; print substr($1, 1, 1) "\t" $1 "\t" $2 "\t" name }' \
  "$scratch/contents" > "$scratch/entries"
expected=(
  "-	./usr/bin/pluvo-screen-saver"
  "l	./usr/libexec/xscreensaver/pluvo-screen-saver -> ../../bin/pluvo-screen-saver"
  "-	./usr/share/xscreensaver/config/pluvo-screen-saver.xml"
  "-	./usr/share/applications/screensavers/pluvo-screen-saver.desktop"
  "-	./usr/share/applications/pluvo-screen-saver-settings.desktop"
  "-	./usr/share/icons/hicolor/128x128/apps/pluvo-screen-saver.png"
  "-	./usr/share/Pluvo Screen Saver/Screen Saver Icon.png"
  "-	./usr/share/Pluvo Screen Saver/License.txt"
  "-	./usr/share/Pluvo Screen Saver/ReadMe.txt"
  "-	./usr/share/Pluvo Screen Saver/History.txt"
  "-	./usr/share/Pluvo Screen Saver/Veltrane.url"
  "l	./usr/share/Pluvo Screen Saver/Uninstall -> ../../libexec/pluvo-screen-saver/Uninstall"
  "-	./usr/libexec/pluvo-screen-saver/Uninstall"
  "-	./usr/share/doc/pluvo-screen-saver/copyright"
  "-	./usr/share/doc/pluvo-screen-saver/changelog.gz"
  "-	./usr/share/man/man1/pluvo-screen-saver.1.gz"
)
listed=$(awk -F'\t' '$1 != "d" { print $1 "\t" $4 }' "$scratch/entries")
for entry in "${expected[@]}"; do
  grep -qxF -e "$entry" <<< "$listed" || fail "missing from the package: $entry"
done
while IFS=$'\t' read -r type name; do
  printf '%s\n' "${expected[@]}" | grep -qxF -e "$type	$name" && continue
  fail "unexpected in the package: $type $name"
done <<< "$listed"
while IFS=$'\t' read -r type mode owner name; do
  [ "$owner" = root/root ] || fail "$name belongs to $owner"
  case "$type:$name" in
    d:*) [ "$mode" = drwxr-xr-x ] || fail "folder $name has mode $mode" ;;
    l:*) ;;
    -:./usr/bin/*|-:./usr/libexec/pluvo-screen-saver/*) [ "$mode" = -rwxr-xr-x ] || fail "$name has mode $mode" ;;
    *) [ "$mode" = -rw-r--r-- ] || fail "$name has mode $mode" ;;
  esac
done < "$scratch/entries"

# --- unpacked --------------------------------------------------------------------------------
root="$scratch/root"
dpkg -x "$deb" "$root"
saver="$root/usr/bin/pluvo-screen-saver"
[ "$(readlink -f "$root/usr/libexec/xscreensaver/pluvo-screen-saver")" = "$(readlink -f "$saver")" ] ||
  fail "the XScreenSaver link does not reach the saver"
[ -x "$root/usr/share/Pluvo Screen Saver/Uninstall" ] || fail "the launcher's link in the program folder leads nowhere"
file -b "$saver" | grep -q 'ELF.*executable.*stripped' || fail "the saver is not a stripped executable: $(file -b "$saver")"
ldd "$saver" | grep -q 'not found' && fail "the saver misses libraries: $(ldd "$saver" | grep 'not found')"
# The packaged program starts: a preview for no window ends at once with 0.
env -i PATH=/usr/bin:/bin HOME="$scratch" timeout 30 "$saver" -window-id 0 2> "$scratch/saver.err" ||
  fail "the packaged saver did not run: $(cat "$scratch/saver.err")"
grep -q 'error while loading' "$scratch/saver.err" && fail "the packaged saver did not start: $(cat "$scratch/saver.err")"

entry="$root/usr/share/applications/screensavers/pluvo-screen-saver.desktop"
settings_entry="$root/usr/share/applications/pluvo-screen-saver-settings.desktop"
for desktop in "$entry" "$settings_entry"; do
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses ${desktop#"$root"}"
done
key() { sed -n "s/^$2=//p" "$1"; }
[ "$(key "$entry" Categories)" = "Screensaver;" ] || fail "Categories=$(key "$entry" Categories)"
[ "$(key "$entry" Exec)" = "/usr/bin/pluvo-screen-saver /s" ] || fail "Exec=$(key "$entry" Exec)"
[ "$(key "$settings_entry" Exec)" = "/usr/bin/pluvo-screen-saver /c" ] || fail "settings Exec=$(key "$settings_entry" Exec)"
for desktop in "$entry" "$settings_entry"; do
  [ -x "$root$(key "$desktop" TryExec)" ] || fail "TryExec of ${desktop#"$root"} is not in the package"
  [ -f "$root/usr/share/icons/hicolor/128x128/apps/$(key "$desktop" Icon).png" ] ||
    fail "Icon of ${desktop#"$root"} is not in the hicolor theme"
done
[ "$(file -b "$root/usr/share/icons/hicolor/128x128/apps/pluvo-screen-saver.png" | grep -o '128 x 128')" = "128 x 128" ] ||
  fail "the hicolor icon is not 128 x 128"

# xscreensaver-settings finds the description by the program's file name.
xml="$root/usr/share/xscreensaver/config/pluvo-screen-saver.xml"
xmllint --noout "$xml" || fail "the description is not well-formed XML"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = pluvo-screen-saver ] || fail "the description names another program"
[ "$(xmllint --xpath 'string(/screensaver/@_label)' "$xml")" = "Pluvo Screen Saver" ] || fail "the description's label differs"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = -s ] || fail "the description does not run the saver with -s"
description=$(xmllint --xpath 'string(/screensaver/_description)' "$xml")
[[ "$description" == *'Settings…'*'"pluvo-screen-saver /c"'* ]] || fail "the description has no Settings… hint to pluvo-screen-saver /c"

# --- lintian ---------------------------------------------------------------------------------
if command -v lintian > /dev/null; then
  lintian --fail-on error "$deb" || fail "lintian reports errors"
else
  echo "lintian is not installed: skipped (scripts/setup.sh installs it)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $deb: every check passed"
