#!/bin/sh
# Signs a file in place with Authenticode (osslsigncode) when a code-signing
# certificate is given; without one it leaves the file as it is.
#   TELM_SIGN_PFX             the certificate and its private key (PKCS#12)
#   TELM_SIGN_PASSWORD_FILE   a file holding the PKCS#12 password
#   TELM_SIGN_TIMESTAMP_URL   optional RFC 3161 time-stamp server
# Used for the exe before it is packed, the NSIS uninstaller (through the
# installer script's !uninstfinalize), the setup exe and the MSI.
set -eu
file=$1
[ -n "${TELM_SIGN_PFX:-}" ] || exit 0
: "${TELM_SIGN_PASSWORD_FILE:?TELM_SIGN_PASSWORD_FILE must name the file holding the password of TELM_SIGN_PFX}"
set -- -pkcs12 "$TELM_SIGN_PFX" -readpass "$TELM_SIGN_PASSWORD_FILE" -h sha256 -n TelmMedTool
if [ -n "${TELM_SIGN_TIMESTAMP_URL:-}" ]; then
    set -- "$@" -ts "$TELM_SIGN_TIMESTAMP_URL"
fi
rm -f "$file.signed"
osslsigncode sign "$@" -in "$file" -out "$file.signed" >/dev/null
mv -f "$file.signed" "$file"
