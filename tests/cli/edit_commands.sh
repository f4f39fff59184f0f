#!/bin/bash
# The editing commands of tavro-cli: exit codes, messages on standard error, bytes written.
set -u
CLI="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Bytes given as decimal numbers.
bytes() { for b in "$@"; do printf "\\x$(printf %02x "$b")"; done; }
rep() { local v=$1 n=$2 i; for ((i = 0; i < n; i++)); do printf "\\x$(printf %02x "$v")"; done; }
header() { printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'; }
head4() { bytes "$1" $(($2 & 255)) $((($2 >> 8) & 255)) $((($2 >> 16) & 255)); }
# data TC PACKING SAMPLE...
data() { local tc=$1 packing=$2; shift 2; head4 1 $(($# + 2)); bytes "$tc" "$packing" "$@"; }
silence() { head4 3 3; bytes $(($1 & 255)) $(($1 >> 8)) "$2"; }
marker() { head4 4 2; bytes $(($1 & 255)) $(($1 >> 8)); }
end() { bytes 0; }
varied() { local n=$1 s=$2 i; for ((i = 0; i < n; i++)); do printf "\\x$(printf %02x $((1 + (s + i * 37) % 200)))"; done; }

# run NAME EXPECTED_EXIT EXPECTED_STDERR ARGS...: runs the command, checks exit code and stderr.
run() {
    local name=$1 code=$2 err=$3
    shift 3
    "$CLI" "$@" >"$DIR/stdout" 2>"$DIR/stderr"
    local got=$?
    [ "$got" -eq "$code" ] || fail "$name: exit $got, expected $code ($(cat "$DIR/stderr"))"
    if [ "$code" -ne 2 ]; then
        [ "$(cat "$DIR/stderr")" == "$err" ] || fail "$name: stderr '$(cat "$DIR/stderr")', expected '$err'"
    else
        grep -qF -- "$err" "$DIR/stderr" || fail "$name: stderr '$(cat "$DIR/stderr")' lacks '$err'"
        grep -q '^usage: ' "$DIR/stderr" || fail "$name: no usage line"
    fi
}
# same NAME FILE EXPECTED_FILE
same() { cmp -s "$2" "$3" || fail "$1: bytes differ: $(od -An -v -tu1 "$2" | tr -s ' \n' ' ' | cut -c1-300)"; }

W=$DIR/worked.voc
{ header; data 131 0 128 130 135 150 170 160 128 100 90; marker 7; end; } >"$W"
{ header; data 131 1 128 0x25 0x75 0x9C 0xB9; marker 7; end; } >"$DIR/packed.expected"
{ header; data 131 0 128 130 135 149 169 161 129 105 97; marker 7; end; } >"$DIR/unpacked.expected"

# pack4 / unpack4
rm -f "$DIR/out.voc"
run "pack4" 0 "" pack4 --block 0 "$W" "$DIR/packed.voc"
same "pack4" "$DIR/packed.voc" "$DIR/packed.expected"
run "unpack4" 0 "" unpack4 --block 0 "$DIR/packed.voc" "$DIR/unpacked.voc"
same "unpack4" "$DIR/unpacked.voc" "$DIR/unpacked.expected"
run "pack4 of a packed block" 1 "Can't pack data!" pack4 --block 0 "$DIR/packed.voc" "$DIR/out.voc"
[ -e "$DIR/out.voc" ] && fail "pack4 refused but wrote OUT"
run "pack4 of a marker" 1 "Can't pack data!" pack4 --block 1 "$W" "$DIR/out.voc"
run "unpack4 of an unpacked block" 1 "Can't unpack data!" unpack4 --block 0 "$W" "$DIR/out.voc"
{ header; data 131 1; end; } >"$DIR/empty-packed.voc"
run "unpack4 of an empty packed block" 1 "Can't unpack data!" unpack4 --block 0 "$DIR/empty-packed.voc" "$DIR/out.voc"

# silence-pack: the new blocks take the rate of the clicked block (tc 166 = 11111 Hz -> 166)
{ header; data 166 0 $(varied 10 0 | od -An -v -tu1) $(rep 128 40 | od -An -v -tu1) $(varied 50 5 | od -An -v -tu1); end; } >"$DIR/runs.voc"
{ header; data 166 0 $(varied 10 0 | od -An -v -tu1); silence 40 166; data 166 0 $(varied 50 5 | od -An -v -tu1); end; } >"$DIR/runs.expected"
run "silence-pack" 0 "" silence-pack --block 0 "$DIR/runs.voc" "$DIR/out.voc"
same "silence-pack" "$DIR/out.voc" "$DIR/runs.expected"
[ $(( $(stat -c %s "$DIR/runs.voc") - $(stat -c %s "$DIR/out.voc") )) -eq 27 ] || fail "silence-pack: not 27 bytes shorter"
run "silence-pack of a packed block" 1 "Can't silence-pack data!" silence-pack --block 0 "$DIR/packed.voc" "$DIR/out.voc"
run "silence-pack of a marker" 0 "" silence-pack --block 1 "$W" "$DIR/out.voc"
same "silence-pack of a marker" "$DIR/out.voc" "$W"

# reverse, also through .SND files
{ header; data 131 0 1 2 3; end; } >"$DIR/abc.voc"
{ header; data 131 0 3 2 1; end; } >"$DIR/cba.expected"
run "reverse" 0 "" reverse --block 0 "$DIR/abc.voc" "$DIR/out.voc"
same "reverse" "$DIR/out.voc" "$DIR/cba.expected"
bytes 10 20 30 40 >"$DIR/in.snd"
bytes 40 30 20 10 >"$DIR/rev.expected"
run "reverse .snd" 0 "" reverse --block 0 "$DIR/in.snd" "$DIR/out.snd"
same "reverse .snd" "$DIR/out.snd" "$DIR/rev.expected"
run "reverse --from/--to" 0 "" reverse --block 0 --from snd --to snd "$DIR/in.snd" "$DIR/out.raw"
same "reverse --from/--to" "$DIR/out.raw" "$DIR/rev.expected"

# amplify
{ header; data 131 0 228 28 250 0 129 127; end; } >"$DIR/amp.voc"
{ header; data 131 0 253 3 255 0 129 126; end; } >"$DIR/up.expected"
{ header; data 131 0 203 53 219 32 128 127; end; } >"$DIR/down.expected"
{ header; data 131 0 128 128 128 128 128 128; end; } >"$DIR/flat.expected"
run "amplify --increase 25" 0 "" amplify --block 0 --increase 25 "$DIR/amp.voc" "$DIR/out.voc"
same "amplify --increase 25" "$DIR/out.voc" "$DIR/up.expected"
run "amplify --decrease 25" 0 "" amplify --block 0 --decrease 25 "$DIR/amp.voc" "$DIR/out.voc"
same "amplify --decrease 25" "$DIR/out.voc" "$DIR/down.expected"
run "amplify --increase -25" 0 "" amplify --block 0 --increase -25 "$DIR/amp.voc" "$DIR/out.voc"
same "amplify --increase -25" "$DIR/out.voc" "$DIR/down.expected"
run "amplify --decrease 150" 0 "" amplify --block 0 --decrease 150 "$DIR/amp.voc" "$DIR/out.voc"
same "amplify --decrease 150" "$DIR/out.voc" "$DIR/flat.expected"
run "amplify with both" 2 "one of --increase" amplify --block 0 --increase 5 --decrease 5 "$DIR/amp.voc" "$DIR/out.voc"
run "amplify with neither" 2 "one of --increase" amplify --block 0 "$DIR/amp.voc" "$DIR/out.voc"
run "amplify --increase 1000" 2 "at most 3 characters" amplify --block 0 --increase 1000 "$DIR/amp.voc" "$DIR/out.voc"
run "amplify of a marker" 0 "" amplify --block 1 --increase 50 "$W" "$DIR/out.voc"
same "amplify of a marker" "$DIR/out.voc" "$W"

# echo: tc 156 is 10000 Hz, so 1 ms is 10 samples
{ header; data 156 0 128 128 128 228 $(rep 128 26 | od -An -v -tu1); marker 9; end; } >"$DIR/click.voc"
{ header; data 156 0 128 128 128 228 $(rep 128 9 | od -An -v -tu1) 178 $(rep 128 9 | od -An -v -tu1) 153 $(rep 128 26 | od -An -v -tu1); marker 9; end; } >"$DIR/echo.expected"
run "echo" 0 "" echo --block 0 --delay 1 --count 2 --volume 50 "$DIR/click.voc" "$DIR/out.voc"
same "echo" "$DIR/out.voc" "$DIR/echo.expected"
run "echo --count 0" 0 "" echo --block 0 --delay 1 --count 0 --volume 50 "$DIR/click.voc" "$DIR/out.voc"
same "echo --count 0" "$DIR/out.voc" "$DIR/click.voc"
{ header; data 255 0 1 2 3; end; } >"$DIR/fast.voc"
run "echo past the length field" 1 "Not enough memory to perform operation!" echo --block 0 --delay 9999 --count 2 --volume 40 "$DIR/fast.voc" "$DIR/out.voc"
run "echo --count 10" 2 "at most 1 characters" echo --block 0 --delay 1 --count 10 --volume 50 "$DIR/click.voc" "$DIR/out.voc"
run "echo without --volume" 2 "missing --volume" echo --block 0 --delay 1 --count 2 "$DIR/click.voc" "$DIR/out.voc"

# filter
{ header; data 131 0 128 130 125 128 140 128; end; } >"$DIR/gate.voc"
{ header; data 131 0 128 128 128 128 140 128; end; } >"$DIR/gate.expected"
run "filter --level 8" 0 "" filter --block 0 --level 8 "$DIR/gate.voc" "$DIR/out.voc"
same "filter --level 8" "$DIR/out.voc" "$DIR/gate.expected"
run "filter --level 0" 0 "" filter --block 0 --level 0 "$DIR/gate.voc" "$DIR/out.voc"
same "filter --level 0" "$DIR/out.voc" "$DIR/gate.voc"

# fades
{ header; data 131 0 $(rep 28 10 | od -An -v -tu1); end; } >"$DIR/low.voc"
{ header; data 131 0 128 107 87 67 47 28 28 28 28 28; end; } >"$DIR/in.expected"
{ header; data 131 0 28 28 28 28 28 28 47 67 87 107; end; } >"$DIR/outfade.expected"
run "fade-in" 0 "" fade-in --block 0 --at 0.5 "$DIR/low.voc" "$DIR/out.voc"
same "fade-in" "$DIR/out.voc" "$DIR/in.expected"
run "fade-out" 0 "" fade-out --block 0 --at 0.5 "$DIR/low.voc" "$DIR/out.voc"
same "fade-out" "$DIR/out.voc" "$DIR/outfade.expected"
{ header; data 131 0; end; } >"$DIR/empty.voc"
run "fade-out of an empty block" 0 "" fade-out --block 0 --at 0 "$DIR/empty.voc" "$DIR/out.voc"
same "fade-out of an empty block" "$DIR/out.voc" "$DIR/empty.voc"
run "fade-in --at 1" 2 "--at takes a fraction" fade-in --block 0 --at 1 "$DIR/low.voc" "$DIR/out.voc"
run "fade-in --at x" 2 "--at takes a fraction" fade-in --block 0 --at x "$DIR/low.voc" "$DIR/out.voc"

# insert and delete
{ header; data 131 0 1 2 3; silence 0 131; end; } >"$DIR/ins.expected"
run "insert silence before the terminator" 0 "" insert --block 1 --type 3 "$DIR/abc.voc" "$DIR/out.voc"
same "insert silence" "$DIR/out.voc" "$DIR/ins.expected"
{ header; bytes 2 1 0 0 128; data 131 0 1 2 3; end; } >"$DIR/cont.expected"
run "insert continuation" 0 "" insert --block 0 --type 2 "$DIR/abc.voc" "$DIR/out.voc"
same "insert continuation" "$DIR/out.voc" "$DIR/cont.expected"
run "insert --type 8" 2 "--type takes" insert --block 0 --type 8 "$DIR/abc.voc" "$DIR/out.voc"
{ header; marker 7; end; } >"$DIR/del.expected"
run "delete a data block" 0 "" delete --block 0 "$W" "$DIR/out.voc"
same "delete a data block" "$DIR/out.voc" "$DIR/del.expected"
run "delete the terminator" 0 "" delete --block 2 "$W" "$DIR/out.voc"
same "delete the terminator" "$DIR/out.voc" "$W"
{ header; end; } >"$DIR/bare.voc"
rm -f "$DIR/out.voc"
run "delete the only block" 1 "tavro-cli: no block is left, so $DIR/out.voc was not written" delete --block 0 "$DIR/bare.voc" "$DIR/out.voc"
[ -e "$DIR/out.voc" ] && fail "delete of the only block wrote OUT"

# usage
run "block past the count" 2 "block 3 does not exist" reverse --block 3 "$W" "$DIR/out.voc"
run "missing --block" 2 "missing --block" reverse "$W" "$DIR/out.voc"
run "bad --block" 2 "--block takes" reverse --block -1 "$W" "$DIR/out.voc"
run "unknown option" 2 "unknown option --level" reverse --block 0 --level 3 "$W" "$DIR/out.voc"
run "one file" 2 "IN and OUT" reverse --block 0 "$W"
run "unknown kind" 2 "cannot tell the kind" reverse --block 0 "$W" "$DIR/out.xyz"
run "missing IN" 1 "Error opening file none.voc" reverse --block 0 "$DIR/none.voc" "$DIR/out.voc"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all edit command checks passed"
