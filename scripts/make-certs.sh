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
# every pair of one authority comes from the run that made it: the keys are made in a folder of
# the run's own beside the folder (".<folder>.work.<process>.<6 letters or digits>", readable by
# its owner only), which the run takes away when it ends, and which the next run clears when a run
# killed outright left it.
#
# One run at a time works on a folder: a run holds the lock file ".<folder>.lock" beside it
# (flock) from before it looks at the folder until it has ended, and takes the file away then. A
# second run for the folder says that it waits for the first one, and waits (at most 10 minutes):
# then it finds the first one's set, and is refused as below, or replaces it with --replace. So a
# side folder of the folder's name found by a run that holds the lock is what a run killed
# outright left, whatever process now has the id in its name. Only the exact names the script
# gives are its own: ".<folder>.work.<process>.<6>", ".<folder>.new.[<process>.]<6>" and
# ".<folder>.old.[<process>.]<6>" ("certs.old"'s ".certs.old.work.<process>.<6>" is not "certs"').
#
# A folder that already holds any of these files is refused, and nothing in it is touched: a new
# authority makes every installation that trusts the old one refuse what its pairs sign, so a set
# is replaced only when asked with --replace. The new set is made aside; only then does the folder
# change. Interrupted or failing while it makes the keys, the script says that nothing was changed
# (and, failing, which command at which line failed).
# The new files are staged beside the folder (".<folder>.new.<process>.<6>", on its file system)
# and the old set is kept beside it (".<folder>.old.<process>.<6>", hard links) before the first
# new file is moved in. Interrupted or failing before the last one is in, the script puts the old
# set back (or, where there was none, takes the new files out), so the folder holds one whole set;
# killed outright, it cannot, and the old set lies whole in ".<folder>.old.*". The next run names
# what such a run left beside the folder and clears it once its own new set is in; a refused run
# leaves it, and says so, and when the folder then holds a mixed set (some files of the killed
# run's new set, some of the old one), it says that too and what to do.
#
# usage: [ZU_PUBLISHER_NAMES=<names>] scripts/make-certs.sh [--replace] <folder> [days]
#   <names>: the publisher's subjectAltName entries, "IP:127.0.0.1,DNS:localhost" when unset
#   (for example "DNS:updates.example.com,IP:192.0.2.10")
set -Eeuo pipefail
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
# "certs/" is the folder "certs": its name is the last part that is not empty.
while [[ $out == */ && $out != / ]]; do out=${out%/}; done
parent_of_out=$(dirname "$out")
name=$(basename "$out")
publisher_names=${ZU_PUBLISHER_NAMES:-IP:127.0.0.1,DNS:localhost}
files=(cacert.pem publisher_cacert.pem s_rsa1024_pub.pem s_rsa1024_priv.pem c_rsa1024_pub.pem
       c_rsa1024_priv.pem router_pub.pem router_priv.pem publisher_pub.pem publisher_priv.pem)
# The lock file of the folder (see the top of this file) and how long, in seconds, a run waits for
# another one's.
lock=$parent_of_out/.$name.lock
LockWait=600

# Whether folder $1 holds a whole set: every file, each certificate signed by its cacert.pem and
# each key the one of its certificate.
whole_set() {
  local file pair
  for file in "${files[@]}"; do
    [[ -f $1/$file && -s $1/$file ]] || return 1
  done
  for pair in s_rsa1024 c_rsa1024 router publisher; do
    openssl verify -CAfile "$1/cacert.pem" "$1/${pair}_pub.pem" >/dev/null 2>&1 || return 1
    [[ $(openssl x509 -noout -pubkey -in "$1/${pair}_pub.pem" 2>/dev/null) == \
       "$(openssl pkey -pubout -in "$1/${pair}_priv.pem" 2>/dev/null)" ]] || return 1
  done
}

stage=waiting
refused=false
locked=false
waiter=
work=
staged=
aside=
swapping=false
made_folder=false
made_parents=()
interrupted=
failed_command=

# Puts back what the folder held before the first new file went in: each old file from its link
# aside, and no new file where the old set had none.
restore() {
  local file
  for file in "${files[@]}"; do
    if [[ -e $aside/$file || -L $aside/$file ]]; then
      if [[ $out/$file -ef $aside/$file ]]; then rm -f "$aside/$file"; else mv -f "$aside/$file" "$out/$file"; fi
    else
      rm -f "$out/$file"
    fi
  done
}

finish() {
  local code=$?
  set +e
  trap - ERR
  [[ -z $waiter ]] || kill "$waiter" 2>/dev/null
  if [[ $swapping == true ]]; then
    restore && rmdir "$aside" &&
      echo "make-certs.sh: interrupted before the whole new set was in $out; its old set is back" \
           "in place (or, where it held none, the new files are gone)" >&2 ||
      echo "make-certs.sh: interrupted before the whole new set was in $out, and its old set could" \
           "not be put back: it is whole in $aside" >&2
    ((code != 0)) || code=1
  else
    # The folder was not touched (or holds the whole new set): the links aside are not needed.
    [[ -z $aside ]] || rm -rf "$aside"
    if ((code != 0)) && [[ $refused == false ]]; then
      [[ $made_folder == false ]] || rmdir "$out" 2>/dev/null
      local when="before it made the new set"
      [[ $stage == waiting ]] || when="while it made the new set"
      if [[ -n $interrupted ]]; then
        echo "make-certs.sh: interrupted ($interrupted) $when: nothing in $out was changed" >&2
      elif [[ -n $failed_command ]]; then
        echo "make-certs.sh: failed $when (at $failed_command): nothing in $out was changed" >&2
      fi
    fi
  fi
  [[ -z $work ]] || rm -rf "$work"
  [[ -z $staged ]] || rm -rf "$staged"
  # The lock file goes while the lock is still held (a run waiting for it then opens a new one).
  [[ $locked == false ]] || rm -f "$lock"
  if ((code != 0)) && [[ $swapping == false ]]; then
    # The folders made to hold the lock file and the work folder, deepest first, where nothing
    # else came meanwhile.
    for ((k = ${#made_parents[@]} - 1; k >= 0; k--)); do rmdir "${made_parents[k]}" 2>/dev/null; done
  fi
  exit "$code"
}
trap finish EXIT
trap 'failed_command="line $LINENO: $BASH_COMMAND"' ERR
trap 'interrupted=HUP; exit 129' HUP
trap 'interrupted=INT; exit 130' INT
trap 'interrupted=TERM; exit 143' TERM

# Takes the folder's lock (descriptor 5) for the rest of the run, waiting at most LockWait seconds
# for another run that holds it. The lock file lies beside the folder, where a later run also
# looks for what a run killed outright left: its parent is made first when missing (and taken away
# again when this run fails). A run that held the lock takes its file away when it ends, so the
# lock held is the one of the file the name stands for now, else it is taken again.
take_lock() {
  local parent tries deadline=$((SECONDS + LockWait)) said=false
  for ((tries = 0; tries < 100; tries++)); do
    parent=$parent_of_out
    while [[ ! -e $parent ]]; do
      made_parents=("$parent" "${made_parents[@]}")
      parent=$(dirname "$parent")
    done
    mkdir -p "$parent_of_out"
    if ! { exec 5>>"$lock"; } 2>/dev/null; then
      echo "make-certs.sh: cannot open $lock, the lock file of $out: nothing in $out was changed" >&2
      refused=true
      exit 1
    fi
    if ! flock -n 5; then
      [[ $said == true ]] ||
        echo "make-certs.sh: another run is making or replacing the set in $out: waiting for it to" \
             "end (at most $((LockWait / 60)) minutes)" >&2
      said=true
      # Waited for in the background, so that a signal ends the wait at once.
      flock -w "$((deadline > SECONDS ? deadline - SECONDS : 1))" 5 &
      waiter=$!
      if ! wait "$waiter"; then
        waiter=
        echo "make-certs.sh: the other run did not end within $((LockWait / 60)) minutes: nothing in" \
             "$out was changed" >&2
        refused=true
        exit 1
      fi
      waiter=
    fi
    if [[ /dev/fd/5 -ef $lock ]]; then
      locked=true
      return
    fi
    exec 5>&-
  done
  echo "make-certs.sh: $lock, the lock file of $out, was taken away 100 times while this run waited" \
       "for it: nothing in $out was changed" >&2
  refused=true
  exit 1
}
take_lock

# What runs killed outright left beside the folder, by the exact names the script gives: their
# working folders (with the keys they were making, their authority's among them), cleared at once;
# the new files they had staged and the set they replaced. With the lock held, no run that lives
# has one of them.
leftovers=()
leftover_lines=()
replaced_sets=()
for left in "$parent_of_out/.$name."*; do
  [[ -d $left && ! -L $left ]] || continue
  rest=${left#"$parent_of_out/.$name."}
  if [[ $rest =~ ^work\.[0-9]+\.[A-Za-z0-9]{6}$ ]]; then
    rm -rf "$left"
    leftover_lines+=("  $left: the folder in which it made its keys, its authority's among them: cleared")
    continue
  fi
  [[ $rest =~ ^(new|old)\.([0-9]+\.)?[A-Za-z0-9]{6}$ ]] || continue
  if [[ ${BASH_REMATCH[1]} == old ]]; then
    if compgen -G "$left/*" >/dev/null; then
      replaced_sets+=("$left")
      leftover_lines+=("  $left: the set that run replaced (copy it back to use that set again)")
    else
      leftover_lines+=("  $left: empty: the folder held no set before that run, so there is nothing to copy back")
    fi
  else
    leftover_lines+=("  $left: the new set that run had not put in place")
  fi
  leftovers+=("$left")
done
if ((${#leftover_lines[@]})); then
  {
    echo "make-certs.sh: a run killed while it made or replaced the set in $out left beside it:"
    printf '%s\n' "${leftover_lines[@]}"
  } >&2
fi

if [[ $replace == false ]]; then
  present=()
  for file in "${files[@]}"; do
    if [[ -e $out/$file || -L $out/$file ]]; then present+=("$file"); fi
  done
  if ((${#present[@]})); then
    refused=true
    if ((${#leftovers[@]})) && ! whole_set "$out"; then
      # A killed run moved some of its new files in: the set is neither the old one nor the new.
      # The set to go back to is one that is whole (after several killed runs, not every one is).
      replaced_set=
      for left in "${replaced_sets[@]}"; do
        if whole_set "$left"; then replaced_set=$left; break; fi
      done
      if [[ -n $replaced_set ]]; then
        printf -v copy_back 'cp -p %q/* %q/' "$replaced_set" "$out"
        echo "make-certs.sh: $out holds a mixed set, left by a run killed while it replaced the set:" \
             "some files are of that run's new set, some of the old one, and they do not verify" \
             "together; nothing was changed. To use the old set again, copy it back from" \
             "$replaced_set ($copy_back) and remove what the killed run left; or run again with" \
             "--replace to make a new set (a new authority, which every installation of the old set" \
             "refuses)." >&2
      elif ((${#replaced_sets[@]})); then
        echo "make-certs.sh: $out holds a mixed set, left by runs killed while they replaced the" \
             "set, and no set they kept aside is whole; nothing was changed. Run again with" \
             "--replace to make a new set (a new authority, which every installation of the old set" \
             "refuses)." >&2
      else
        echo "make-certs.sh: $out holds part of a set, left by a run killed while it made the" \
             "folder's first set (${present[*]}); nothing was changed. Run again with --replace to" \
             "make a whole set." >&2
      fi
    else
      echo "make-certs.sh: $out already holds a set of certificates (${present[*]}); nothing was" \
           "changed. A new set means a new authority, which every installation of the old set" \
           "refuses: to make one anyway, run again with --replace." >&2
    fi
    ((${#leftovers[@]} == 0)) ||
      echo "make-certs.sh: what the killed run left stays; a run that makes a new set clears it." >&2
    exit 1
  fi
fi

stage=making
work=$(mktemp -d "$parent_of_out/.$name.work.$$.XXXXXX")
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
if [[ ! -d $out ]]; then
  mkdir -p "$out"
  made_folder=true
fi
parent=$(cd "$out/.." && pwd)
staged=$(mktemp -d "$parent/.$name.new.$$.XXXXXX")
for file in "${files[@]}"; do
  cp -p "$work/set/$file" "$staged/$file"
done
aside=$(mktemp -d "$parent/.$name.old.$$.XXXXXX")
for file in "${files[@]}"; do
  if [[ -e $out/$file || -L $out/$file ]]; then
    ln -P "$out/$file" "$aside/$file" 2>/dev/null || cp -pP "$out/$file" "$aside/$file"
  fi
done
swapping=true
for file in "${files[@]}"; do
  mv -f "$staged/$file" "$out/$file"
done
swapping=false
rm -rf "$aside"
made_folder=false
if ((${#leftovers[@]})); then
  rm -rf "${leftovers[@]}"
  echo "make-certs.sh: the new set is in $out; what the killed run left beside it is cleared" >&2
fi
