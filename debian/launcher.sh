#!/bin/sh
# Starts Orbitrak in its data folder, where the program reads its font, its
# picture and its window's icon; the arguments go to the program unchanged.
set -e
cd /usr/share/games/orbitrak
exec /usr/lib/games/orbitrak/orbitrak "$@"
