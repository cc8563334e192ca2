#!/usr/bin/env bash
# Makes the viewer's demo content with tavrokit (fonts from an outline font
# installed on the machine, pictures drawn by code, the effector scripts of
# host/viewer/data) and runs tavroview over it: a window when there is a
# display, offscreen otherwise. The last frame is written as a PNG; then the
# demo level is compiled and flown through, and four of its frames written.
set -euo pipefail

BUILD=${1:-build/release}
FRAMES=${FRAMES:-90}
# A fixed seed: the same picture on every run (the renderer's default seed is the clock).
SEED=${SEED:-1}
BIN="$BUILD/bin"
DATA="$BUILD/demo-data"
FONTS=/usr/share/fonts/truetype/dejavu

rm -rf "$DATA" "$BUILD/demo-images"
mkdir -p "$DATA"
cp host/viewer/data/*.tes "$DATA/"

"$BIN/tavrokit" font "$FONTS/DejaVuSans.ttf" 13 Font_medium "$DATA" >/dev/null
"$BIN/tavrokit" font "$FONTS/DejaVuSans-Bold.ttf" 22 Font_large "$DATA" >/dev/null
"$BIN/tavrokit" font "$FONTS/DejaVuSansCondensed.ttf" 17 Font_Menu "$DATA" >/dev/null
"$BIN/tavrokit" font "$FONTS/DejaVuSansCondensed-Bold.ttf" 17 Font_BoldMenu "$DATA" >/dev/null

# Pictures drawn by code: a texture pack of the demo's textures (with an
# animation of eight frames) and one plain image file.
IMG="$BUILD/demo-images"
mkdir -p "$IMG" "$DATA/pics"
members=()
for pattern in checker rings flare bricks plasma gradient; do
  "$BIN/tavrokit" image $pattern 128x128 "$IMG/$pattern.png"
  members+=("Demo/$pattern=$IMG/$pattern.png")
done
for k in 1 2 3 4 5 6 7 8; do
  "$BIN/tavrokit" image rings 64x64 "$IMG/anim0$k.png" "$(printf '0.%03d' $(((k - 1) * 125)))"
  members+=("Demo/anim0$k=$IMG/anim0$k.png")
done
# The grit a floor of the demo level shows up close (its detail texture).
"$BIN/tavrokit" image grain 64x64 "$IMG/grain.png"
members+=("Demo/grain=$IMG/grain.png")
# The demo level's sky box: a face of the sky pattern per side, the four
# walls of the box with their top row up.
for face in rt bk lf ft up dn; do
  case $face in up) phase=0.5 ;; dn) phase=1 ;; *) phase=0 ;; esac
  "$BIN/tavrokit" image sky 128x128 "$IMG/sky_$face.png" $phase
  members+=("Demo/sky_$face=$IMG/sky_$face.png")
done
# The pictures of the procedural textures: the one beneath the pool's water,
# and the fire's heat ramp, indexed so its palette runs from cold to hot.
"$BIN/tavrokit" image rings 128x128 "$IMG/pool.png" 0.5
"$BIN/tavrokit" image fire 128x128 "$IMG/fire.png"
"$BIN/tavrokit" image fire 64x64 "$IMG/torch.png"
members+=("Demo/pool=$IMG/pool.png" --indexed "Demo/fire=$IMG/fire.png" --indexed "Demo/torch=$IMG/torch.png")
"$BIN/tavrokit" ttx "$DATA/Demo.ttx" "${members[@]}" >/dev/null
"$BIN/tavrokit" image plasma 128x128 "$DATA/pics/photo.png" 0.3

"$BIN/tavroview" --data "$DATA" --frames "$FRAMES" --seed "$SEED" --out "$BUILD/demo.png" --log 3

# The demo level: four rooms compiled from their scene, flown through on the
# level's camera path; four frames from inside it are written.
mkdir -p "$DATA/maps" "$DATA/models"
"$BIN/tavrokit" level build tools/level/demo.scene "$DATA/maps/demo.tlv"
# Its urns: a model drawn by code, written as glTF and imported with three
# coarser levels of detail (only where the import library is installed).
if "$BIN/tavrokit" mesh --help >/dev/null 2>&1; then
  "$BIN/tavrokit" mesh shape urn "$IMG/urn.gltf"
  "$BIN/tavrokit" mesh import "$IMG/urn.gltf" "$DATA/models/urn.tmm" --lod 3 >/dev/null
fi
"$BIN/tavroview" --data "$DATA" --level "$DATA/maps/demo.tlv" --frames "${LEVEL_FRAMES:-480}" --shots 4 \
  --seed "$SEED" --out "$BUILD/demo-level-%d.png" --log 3
# The renderer's status report over a frame of the level: its counters, the
# eye's leaf and the frame rate, stacked up from the bottom left.
"$BIN/tavroview" --data "$DATA" --level "$DATA/maps/demo.tlv" --frames 60 --status 1 \
  --seed "$SEED" --out "$BUILD/demo-status.png" --log 3
