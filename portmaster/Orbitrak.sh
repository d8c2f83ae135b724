#!/bin/bash
# PORTMASTER: orbitrak.zip, Orbitrak.sh
# Orbitrak, a pretend satellite receiver, started from the firmware's Ports menu.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}

if [ -d "/opt/system/Tools/PortMaster/" ]; then
  controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
  controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder="$XDG_DATA_HOME/PortMaster"
else
  controlfolder="/roms/ports/PortMaster"
fi

# PortMaster's own files, in the lines every port uses.
# shellcheck source=/dev/null disable=SC2086 # PortMaster's line, word for word
source $controlfolder/control.txt
# shellcheck source=/dev/null
[ -f "${controlfolder}/mod_${CFW_NAME}.txt" ] && source "${controlfolder}/mod_${CFW_NAME}.txt"
get_controls

# The program reads its font and picture from its own folder.
# shellcheck disable=SC2154 # control.txt sets directory
GAMEDIR="/$directory/ports/orbitrak"
# shellcheck disable=SC2164 # where it fails, the script still ends with pm_finish
cd "$GAMEDIR"
: >"$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

# libs.<arch> holds sdl12-compat as libSDL-1.2.so.0, over the firmware's SDL 2.
export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH}:$LD_LIBRARY_PATH"
# shellcheck disable=SC2154 # get_controls sets it
export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"

$GPTOKEYB "orbitrak.${DEVICE_ARCH}" -c "./orbitrak.gptk" &
pm_platform_helper "$GAMEDIR/orbitrak.${DEVICE_ARCH}"
# shellcheck disable=SC2086 # one of PortMaster's architecture names
./orbitrak.${DEVICE_ARCH} --fullscreen

pm_finish
