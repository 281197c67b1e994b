#!/usr/bin/env bash
# tessora-render from the command line: every pattern of the three default databases
# paints, the picture does not depend on the thread count, a picture's recipe paints it
# again, composed patterns paint their formulas, and bad requests fail clearly.
set -uo pipefail
render=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$2
fixtures=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for edition in TESS0707 TESS0705 Tessora; do
  for n in $(seq 0 100); do
    "$render" --edition "$edition" --ini "$data/$edition.ini" --pattern "$n" --size 48x30 \
      --threads 2 --output "$work/p.ppm" || fail "$edition pattern $n"
    [ "$(head -c 2 "$work/p.ppm")" = "P6" ] || fail "$edition pattern $n: not a PPM"
  done
done

ini=$data/TESS0707.ini
for n in 0 21 43 88; do
  "$render" --ini "$ini" --pattern $n --size 301x187 --threads 1 --output "$work/one.png"
  "$render" --ini "$ini" --pattern $n --size 301x187 --threads 7 --output "$work/many.png"
  cmp -s "$work/one.png" "$work/many.png" || fail "pattern $n differs between 1 and 7 threads"
done

expect_status() {
  local want=$1 what=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$want" ] || fail "$what: exit $got, want $want"
  [ "$want" = 0 ] || grep -q "tessora-render:" "$work/err" || fail "$what: no message"
  # The program speaks Russian, its tool too.
  ! grep -qiE "wants|unknown|required|cannot|not in the table|try " "$work/err" ||
    fail "$what: an English message: $(cat "$work/err")"
}
# The last message says this (a fixed string).
expect_message() {
  grep -qF -- "$1" "$work/err" || fail "no message \"$1\" but: $(cat "$work/err")"
}
expect_status 1 "missing file" "$render" --ini "$work/none.ini" --pattern 1 --size 10x10 --output "$work/x.png"
expect_message "нет такого файла или папки"
expect_status 2 "pattern beyond the table" "$render" --ini "$ini" --pattern 120 --size 10x10 --output "$work/x.png"
expect_message "узора 120 нет в таблице файла $ini (там узоры с 0 по 100)"
expect_status 2 "unknown option" "$render" --ini "$ini" --colour 3 --size 10x10 --output "$work/x.png"
expect_message "неизвестный параметр «--colour»"
expect_message "Подробнее: tessora-render --help"
expect_status 2 "a stray word" "$render" --ini "$ini" more --size 10x10 --output "$work/x.png"
expect_message "лишнее слово в командной строке: «more»"
expect_status 2 "an option without its value" "$render" --ini "$ini" --size 10x10 --output
expect_message "--output: не дано значение"
expect_status 2 "bad size" "$render" --ini "$ini" --size 10 --output "$work/x.png"
expect_message "--size: нужен размер вида ШxВ, например 1920x1080, а не «10»"
expect_status 2 "size too large" "$render" --ini "$ini" --size 20001x10 --output "$work/x.png"
expect_message "--size, ширина: нужно целое число от 1 до 20000, а не «20001»"
expect_status 2 "no size" "$render" --ini "$ini" --output "$work/x.png"
expect_message "не дан размер картинки: --size ШxВ"
expect_status 2 "no output" "$render" --ini "$ini" --size 10x10
expect_message "не дан файл картинки: --output ИМЯ.png"
expect_status 2 "unknown repeat" "$render" --ini "$ini" --size 10x10 --repeat tile --output "$work/x.png"
expect_message "--repeat: нужно none, true, straight, half-drop, half-brick, mirror, p4m, p3m1 или p6m, а не «tile»"
expect_status 2 "bad resolution" "$render" --ini "$ini" --size 10x10 --dpi 0 --output "$work/x.png"
expect_status 2 "a scale not a number" "$render" --ini "$ini" --size 10x10 --Mz 1,5 --output "$work/x.png"
expect_message "--Mz: нужно число, а не «1,5»"
# Scales of 0 or below, which the window's buttons never give and which paint one colour.
for scale in "--M 0" "--M -5" "--Mz 0" "--Mz -0"; do
  # shellcheck disable=SC2086
  expect_status 2 "scale $scale" "$render" --ini "$ini" --size 10x10 $scale --output "$work/x.png"
  expect_message "нужно число больше 0"
done
expect_status 1 "recipe from a file that is no PNG" "$render" --recipe "$ini" --output "$work/x.png"
grep -q "это не картинка PNG" "$work/err" || fail "no reason for a recipe that is no PNG"
expect_status 1 "recipe from a PNG without one" "$render" --recipe "$fixtures/picture-16.png" --output "$work/x.png"
grep -q "нет рецепта" "$work/err" || fail "no reason for a PNG without a recipe"
expect_status 2 "unknown edition" "$render" --edition TESS9999 --ini "$ini" --size 10x10 --output "$work/x.png"
expect_message "неизвестная редакция «TESS9999» (бывают TESS0707, TESS0705 и Tessora)"
expect_status 1 "unwritable output" "$render" --ini "$ini" --size 10x10 --output "$work/no/such/dir/x.png"
expect_status 0 "help" "$render" --help
for option in --edition --ini --pattern --palette --M --Mz --Up --range --T2 --formula --size \
              --repeat --tile-cm --dpi --recipe --threads --output --help; do
  grep -q -- "^  $option " "$work/out" || fail "help does not document $option"
done

# Only picture names are written to.
expect_status 2 "output without an ending" "$render" --ini "$ini" --size 10x10 --output "$work/x"
expect_status 2 "output ending in .jpg" "$render" --ini "$ini" --size 10x10 --output "$work/x.jpg"
expect_status 2 "output ending in .ini" "$render" --ini "$ini" --size 10x10 --output "$work/x.ini"
expect_status 0 "output ending in .PNG" "$render" --ini "$ini" --size 10x10 --output "$work/x.PNG"
[ ! -e "$work/x" ] && [ ! -e "$work/x.jpg" ] && [ ! -e "$work/x.ini" ] || fail "a refused name was written"

# The settings file is never written over, under whatever name it is given.
mkdir "$work/db"
cp "$ini" "$work/db/db.png"
ln -s db.png "$work/db/link.png"
ln "$work/db/db.png" "$work/db/hard.png"
for output in "$work/db/db.png" "$work/db/./db.png" "$work/db/../db/db.png" "$work/db/link.png" \
              "$work/db/hard.png"; do
  expect_status 2 "output $output is the settings file" \
    "$render" --ini "$work/db/db.png" --pattern 1 --size 10x10 --output "$output"
done
(cd "$work/db" && "$render" --ini db.png --pattern 1 --size 10x10 --output ./db.png 2>/dev/null)
[ $? = 2 ] || fail "a relative output naming the settings file was accepted"
cmp -s "$ini" "$work/db/db.png" || fail "the settings file was changed"
[ -L "$work/db/link.png" ] || fail "the link to the settings file was replaced"

# A stored current pattern outside the table starts on pattern 0, as the program does.
sed '2s/^[0-9-]*/150/' "$ini" >"$work/beyond.ini"
"$render" --ini "$work/beyond.ini" --size 40x25 --output "$work/beyond.ppm" ||
  fail "a stored current pattern outside the table was refused"
"$render" --ini "$work/beyond.ini" --pattern 0 --size 40x25 --output "$work/zero.ppm"
cmp -s "$work/beyond.ppm" "$work/zero.ppm" || fail "the current pattern outside the table is not 0"

# A picture's recipe paints the same bytes again, whatever the recipe was made with; any
# option given overrides the recipe's value.
for args in "--pattern 43 --size 121x77 --dpi 300" "--pattern 12 --range 1 --M 3.7 --Mz 2.25 --Up -3" \
            "--pattern 43 --T2 1.5707963 --size 64x48" "--pattern 5 --repeat mirror --size 31x20" \
            "--edition Tessora --ini $data/Tessora.ini --pattern 88 --palette 4 --size 90x60"; do
  # shellcheck disable=SC2086
  "$render" --ini "$ini" --size 50x40 $args --threads 3 --output "$work/made.png" || fail "$args"
  "$render" --recipe "$work/made.png" --output "$work/again.png" || fail "recipe of $args"
  cmp -s "$work/made.png" "$work/again.png" || fail "the recipe of $args paints other bytes"
done
"$render" --recipe "$work/made.png" --edition TESS0707 --ini "$ini" --pattern 12 --palette 0 \
  --Mz 3 --size 40x30 --repeat none --output "$work/over.png"
"$render" --ini "$ini" --pattern 12 --palette 0 --Mz 3 --size 40x30 --output "$work/direct.png"
cmp -s "$work/direct.png" "$work/over.png" || fail "options do not override the recipe"
"$render" --recipe "$fixtures/recipe.png" --output "$work/fixture.ppm" || fail "the hand-made recipe"
[ "$(head -n 2 "$work/fixture.ppm")" = "$(printf 'P6\n64 40')" ] || fail "the hand-made recipe's size"
"$render" --ini "$ini" --pattern 5 --size 31x20 --output "$work/plain.ppm"
"$render" --ini "$ini" --pattern 5 --size 31x20 --repeat mirror --output "$work/mirror.ppm"
[ "$(head -n 2 "$work/mirror.ppm")" = "$(printf 'P6\n62 40')" ] || fail "a mirrored repeat is not twice the size"

# Repeats: a true tile of the pattern's own periods as near the size asked for as whole
# periods allow, and its recipe paints the same bytes again; a pattern without periods
# exits with 3; the kaleidoscopes fold any pattern.
"$render" --ini "$ini" --pattern 54 --repeat half-drop --tile-cm 4x4 --dpi 40 \
  --output "$work/drop.png" 2>"$work/err" || fail "a half-drop of pattern 54: $(cat "$work/err")"
grep -q "Раппорт «со сдвигом по вертикали на половину»" "$work/err" || fail "the half-drop is not told"
"$render" --recipe "$work/drop.png" --output "$work/drop-again.png" || fail "the half-drop's recipe"
cmp -s "$work/drop.png" "$work/drop-again.png" || fail "the half-drop's recipe paints other bytes"
"$render" --ini "$ini" --pattern 54 --repeat true --tile-cm 4x4 --dpi 40 --output "$work/true.png" \
  2>/dev/null || fail "the smallest true tile of pattern 54"
cmp -s "$work/drop.png" "$work/true.png" || fail "the smallest tile of a centred lattice is no half-drop"
expect_status 3 "a true tile without periods" "$render" --ini "$ini" --pattern 6 --repeat straight \
  --tile-cm 4x4 --dpi 40 --output "$work/x.png"
expect_message "истинного раппорта нет"
expect_status 2 "a true tile without its size" "$render" --ini "$ini" --pattern 54 --repeat true \
  --size 10x10 --output "$work/x.png"
expect_status 2 "a tile's size without a resolution" "$render" --ini "$ini" --pattern 54 \
  --repeat p6m --tile-cm 4x4 --output "$work/x.png"
for fold in p4m p3m1 p6m; do
  "$render" --ini "$ini" --pattern 6 --repeat $fold --tile-cm 4x4 --dpi 40 --output "$work/$fold.png" ||
    fail "$fold"
  "$render" --recipe "$work/$fold.png" --output "$work/$fold-again.png" || fail "the recipe of $fold"
  cmp -s "$work/$fold.png" "$work/$fold-again.png" || fail "the recipe of $fold paints other bytes"
done

# Composed patterns paint the formula of the formulas file beside the settings file;
# --formula paints a text in place of any pattern's own formula; a formula with an error
# fails with its line and column.
mkdir "$work/own" "$work/bare"
{ head -n 109 "$ini"; printf '"Own",3,2.5,1,0\r\n'; tail -n +110 "$ini"; } >"$work/own/db.ini"
cp "$work/own/db.ini" "$work/bare/db.ini"
printf '# composed\n[101]\nRotate(0, 0, 30);\nZ = 4 * sin(X) * cos(2 * Y)\n' >"$work/own/db.formulas"
printf 'Rotate(0, 0, 30);\nZ = 4 * sin(X) * cos(2 * Y)\n' >"$work/formula.txt"
"$render" --ini "$work/own/db.ini" --pattern 101 --size 60x40 --output "$work/own.ppm" ||
  fail "a composed pattern"
"$render" --ini "$work/bare/db.ini" --pattern 101 --size 60x40 --formula "$work/formula.txt" \
  --output "$work/given.ppm" || fail "--formula"
cmp -s "$work/own.ppm" "$work/given.ppm" || fail "the formulas file and --formula paint other bytes"
"$render" --ini "$work/bare/db.ini" --pattern 101 --size 60x40 --output "$work/default.ppm"
cmp -s "$work/own.ppm" "$work/default.ppm" && fail "a composed pattern paints the default formula"
grep -P '^5\t' "$data/formulas/TESS0707.txt" | cut -f2- >"$work/five.txt"
"$render" --ini "$ini" --pattern 5 --size 60x40 --formula "$work/five.txt" --output "$work/five.ppm" ||
  fail "--formula over a built-in pattern"
"$render" --ini "$ini" --pattern 5 --size 60x40 --output "$work/built-in.ppm"
cmp -s "$work/five.ppm" "$work/built-in.ppm" || fail "formula 5 in the notation paints other bytes"
printf 'Z = 1;\nrepeat 2 times [Z = Z + 1' >"$work/bad.txt"
expect_status 1 "a formula with an error" "$render" --ini "$ini" --pattern 5 --size 10x10 \
  --formula "$work/bad.txt" --output "$work/x.png"
grep -q "строка 2, столбец 26: ожидалась ]" "$work/err" || fail "no place of the formula's error"
expect_status 1 "a missing formula file" "$render" --ini "$ini" --pattern 5 --size 10x10 \
  --formula "$work/none.txt" --output "$work/x.png"
expect_message "файл формулы $work/none.txt не читается: нет такого файла или папки"

# What is no formula file is refused with its cause, at once: a folder, a named pipe that
# nobody writes to (timeout only ends a hang, which would show as its own status), a file far
# larger than any formula.
mkdir "$work/folder.txt"
expect_status 1 "a folder as the formula" "$render" --ini "$ini" --pattern 5 --size 10x10 \
  --formula "$work/folder.txt" --output "$work/x.png"
expect_message "файл формулы $work/folder.txt не читается: на этом месте находится папка"
mkfifo "$work/pipe.txt" "$work/pipe.png"
expect_status 1 "a pipe as the formula" timeout 60 "$render" --ini "$ini" --pattern 5 --size 10x10 \
  --formula "$work/pipe.txt" --output "$work/x.png"
expect_message "файл формулы $work/pipe.txt не читается: на этом месте находится именованный канал, а не файл"
expect_status 1 "a pipe as the recipe" timeout 60 "$render" --recipe "$work/pipe.png" --output "$work/x.png"
expect_message "рецепт картинки $work/pipe.png: на этом месте находится именованный канал, а не файл"
head -c 100000 /dev/zero | tr '\0' 'Z' >"$work/large.txt"
expect_status 1 "a formula file of 100 KB" "$render" --ini "$ini" --pattern 5 --size 10x10 \
  --formula "$work/large.txt" --output "$work/x.png"
expect_message "не читается: файл больше 64 КБ, а в формуле не больше 4000 знаков"
printf '[101]\nZ = (X\n' >"$work/own/db.formulas"
expect_status 1 "a composed pattern with an error" "$render" --ini "$work/own/db.ini" \
  --pattern 101 --size 10x10 --output "$work/x.png"
grep -q "узор 101, строка 2, столбец 7" "$work/err" || fail "no place of the composed pattern's error"

# A failed write leaves no partial picture behind.
ls "$work"/*.part >/dev/null 2>&1 && fail "a partial picture was left behind"

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
