#!/usr/bin/env bash
# Makes the IceSSL certificate files the suite's Ice clients and servers read from "certs":
#   cacert.pem                               the certificate authority
#   s_rsa1024_pub.pem / s_rsa1024_priv.pem   the server's certificate and key (also good for the
#                                            client end of TLS: the farm server shows it when it
#                                            calls its router's server endpoint over SSL)
#   c_rsa1024_pub.pem / c_rsa1024_priv.pem   the client's certificate and key
#   router_pub.pem / router_priv.pem         the farm Glacier2 router's own certificate and key,
#                                            subject "CN=ZuTilloraRouter": the farm server answers
#                                            logins and sessions only to the holder of this key
#   publisher_pub.pem / publisher_priv.pem   the update publisher's own certificate and key,
#                                            subject "CN=ZuPublisher", for the host names in
#                                            ZU_PUBLISHER_NAMES: the updater takes a publication
#                                            only from a file server (Ice or https) that shows this
#                                            pair for the host it dialled
#   publisher_cacert.pem                     the authority of cacert.pem once more (same name and
#                                            key), limited by a name constraint to certificates
#                                            whose subject is "CN=ZuPublisher": what the updater
#                                            trusts for https
# The names are kept from older deployments; the keys are RSA-2048 signed with SHA-256, since
# current OpenSSL refuses 1024-bit keys. No key is ever committed: run this for a local setup
# (tests run it into their own temporary folders). The authority's key is not kept either, so
# every pair of one authority comes from the run that made it.
#
# A folder that already holds any of these files is refused, and nothing in it is touched: a new
# authority makes every installation that trusts the old one refuse what its pairs sign, so a set
# is replaced only when asked with --replace. The new set is made aside and then moved in whole.
#
# usage: [ZU_PUBLISHER_NAMES=<names>] scripts/make-certs.sh [--replace] <folder> [days]
#   <names>: the publisher's subjectAltName entries, "IP:127.0.0.1,DNS:localhost" when unset
#   (for example "DNS:updates.example.com,IP:192.0.2.10")
set -euo pipefail
usage() {
  echo "usage: [ZU_PUBLISHER_NAMES=<names>] make-certs.sh [--replace] <folder> [days]" >&2
  exit 2
}
replace=false
arguments=()
while (($#)); do
  case $1 in
  --replace) replace=true ;;
  --) shift; arguments+=("$@"); break ;;
  -*) usage ;;
  *) arguments+=("$1") ;;
  esac
  shift
done
((${#arguments[@]} >= 1 && ${#arguments[@]} <= 2)) || usage
out=${arguments[0]}
days=${arguments[1]:-3650}
[[ -n $out ]] || usage
[[ $out == /* ]] || out=$PWD/$out
publisher_names=${ZU_PUBLISHER_NAMES:-IP:127.0.0.1,DNS:localhost}
files=(cacert.pem publisher_cacert.pem s_rsa1024_pub.pem s_rsa1024_priv.pem c_rsa1024_pub.pem
       c_rsa1024_priv.pem router_pub.pem router_priv.pem publisher_pub.pem publisher_priv.pem)

if [[ $replace == false ]]; then
  present=()
  for file in "${files[@]}"; do
    if [[ -e $out/$file || -L $out/$file ]]; then present+=("$file"); fi
  done
  if ((${#present[@]})); then
    echo "make-certs.sh: $out already holds a set of certificates (${present[*]}); nothing was" \
         "changed. A new set means a new authority, which every installation of the old set" \
         "refuses: to make one anyway, run again with --replace." >&2
    exit 1
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/set"
cd "$work/set"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" -subj "/CN=Zu Test CA" \
  -keyout "$work/ca.key" -out cacert.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

issue() { # issue <file prefix> <cn> <extensions>: <prefix>_pub.pem and <prefix>_priv.pem
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$2" \
    -keyout "$1_priv.pem" -out "$work/$1.csr" 2>/dev/null
  printf '%b' "$3" > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA cacert.pem -CAkey "$work/ca.key" -CAcreateserial \
    -CAserial "$work/ca.srl" -sha256 -days "$days" -extfile "$work/$1.ext" \
    -out "$1_pub.pem" 2>/dev/null
  chmod 600 "$1_priv.pem"
}
issue s_rsa1024 server 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth,clientAuth\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n'
issue c_rsa1024 client 'extendedKeyUsage=clientAuth\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n'
# The router presents it to its clients (as a server) and to the farm server (as a client).
issue router ZuTilloraRouter 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth,clientAuth\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n'
# Shown by the publisher's file server only.
issue publisher ZuPublisher "subjectAltName=$publisher_names\\nextendedKeyUsage=serverAuth\\nbasicConstraints=CA:FALSE\\nkeyUsage=digitalSignature,keyEncipherment\\n"

# The authority's name and key again, so that every pair above also chains to this certificate;
# its name constraint lets nothing but "CN=ZuPublisher" pass beneath it.
cat >"$work/publisher_ca.cnf" <<'EOF'
[req]
distinguished_name = dn
[dn]
[ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
nameConstraints = critical,permitted;dirName:publisher_dn
[publisher_dn]
CN = ZuPublisher
EOF
openssl req -x509 -new -key "$work/ca.key" -sha256 -days "$days" -subj "/CN=Zu Test CA" \
  -config "$work/publisher_ca.cnf" -extensions ext -out publisher_cacert.pem 2>/dev/null

# Every file is made: only now does the folder change.
mkdir -p "$out"
for file in "${files[@]}"; do
  mv -f "$work/set/$file" "$out/$file"
done
