#!/usr/bin/env bash
# Makes the demo data set the client runs on, all of it below one folder:
#   <root>/bin/TLClient.exe, the launcher stand-in as <root>/bin/Tessaland.exe,
#   <root>/bin/Tessaland.paths keeping the settings and documents folders
#   under <root>, the graphics options <root>/bin/GfxOptionPropDB.txt, the
#   user settings and <root>/Data/Base with a small
#   "Game.ini", the game scripts in Data/Base/Scripts/Game (their list
#   "Game.ini", the main class "CGameInst" the game mode starts and the
#   demo panel it shows, scripts/demo/DemoPanel.zsl), the
#   sky's sun and moon sprites in Data/Base/Texture/Effects, the textures the
#   landscape and effect renderers load at start-up (scripts/make-demo-textures.py)
#   and the videos of the client's own format (scripts/make-videos.py) in
#   Data/Base/Video, a short music tone in Data/Base/Audio/Music (encoded by
#   oggenc, testing/fixtures/make_tone_ogg.py), the object classes, a
#   tech-tree filter file and the text tables (scripts/make-demo-model.py),
#   the card-bitmap definitions with their pictures in Data/Base/UI
#   (scripts/make-demo-cards.py), the game skins' pictures with a small
#   "GAM2" skin definition there too (scripts/make-demo-skin.py), the help
#   index and one help document in Data/Base/Texts/Help, the
#   autostart macro in Data/Base/Scripts/Makros, and the sound: a one-event
#   sound-event list in Data/Base/Scripts/Server/init with its short WAV in
#   Data/Base/Audio/Sound and the crowd sounds' "soundeffects.txt", and the
#   atmosphere set "Demo.txt" over a silent wave of its own. The
#   settings switch the
#   client's on-screen frame statistics on, so that a screenshot shows the
#   running client even before a mode draws a scene.
#
#   make-demo-data.sh <root> <TLClient.exe> <launcher stand-in> <local data port> [Settings lines...]
#
# Extra arguments are written as further top-level lines of the settings,
# e.g. "AI { Personalities = '31' }".
set -euo pipefail
if [ $# -lt 4 ]; then
    echo "usage: $0 <root> <TLClient.exe> <launcher stand-in> <local data port> [settings lines...]" >&2
    exit 2
fi
root=$1 client=$2 standin=$3 port=$4
shift 4
mkdir -p "$root/bin" "$root/user/Quillmarsh/Tessaland" "$root/common" "$root/docs" "$root/Data/Base/Scripts/Game" \
    "$root/Data/Base/Scripts/Makros" \
    "$root/Data/Base/Texture/Effects" "$root/Data/Base/Audio/Music"
cp "$client" "$root/bin/TLClient.exe"
cp "$standin" "$root/bin/Tessaland.exe"
cat > "$root/bin/Tessaland.paths" <<'PATHS'
# Every settings and documents folder of the demo below its root.
appglobaldata = %BINPATH%/../common
appuserdata = %BINPATH%/../user
userappdoc = %BINPATH%/../docs
PATHS
{
    echo "Root {"
    echo "Global {"
    echo "    HostID = 'DEMO000001'"
    echo "    KeepDefaults = '1'"
    # The macro player runs Data/Base/Scripts/Makros/autostart.txt; its
    # executed lines reach the client's log.
    echo "    EnableMakros = '1'"
    echo "    MarkoScriptDebug = '1'"
    echo "}"
    echo "ScreenMode {"
    echo "    FullScreen = '0'"
    echo "    Width = '800'"
    echo "    Height = '600'"
    echo "}"
    echo "Vesk {"
    echo "    Global {"
    echo "        LogLaunches = '1'"
    echo "        ScreenshotFileFormat = 'tga'"
    echo "    }"
    # The view depth comes from the graphics options (GfxOptionPropDB.txt).
    echo "    Config {"
    # The island's relief casts shadows on the low ground.
    echo "        ShadowRenderer {"
    echo "            Enable = '1'"
    echo "            ScapeShadow = '1'"
    echo "        }"
    echo "        SkyManager {"
    echo "            CloudSim {"
    echo "                Enable = '1'"
    echo "                CloudCount = '16'"
    echo "            }"
    echo "        }"
    echo "    }"
    echo "    RTLogging {"
    echo "        ClientOSD = '2'"
    echo "    }"
    # The start camera stands about 200 from the demo's building: its
    # chimney smoke emits fully within 250.
    echo "    Rendering {"
    echo "        ParticleSrcOffset = '250'"
    echo "    }"
    echo "    Network {"
    echo "        LocalDataAddress = '127.0.0.1:$port'"
    echo "    }"
    echo "}"
    # The cut-scene fades out quickly before it loads.
    echo "Game {"
    echo "    Sequence {"
    echo "        FadeOutDuration = '0.25'"
    echo "    }"
    echo "}"
    echo "YLog {"
    echo "    Settings {"
    echo "        DefaultLevel = 'Info'"
    echo "    }"
    echo "}"
    for line in "$@"; do
        echo "$line"
    done
    echo "}"
} > "$root/user/Quillmarsh/Tessaland/Settings.cfg"
# The graphics options beside the program: two global levels whose viewing
# distance sets the engine's view depth; start-up applies level 0. The level
# camera stands about 110 above the island: with the default view depth of
# 150 the water (drawn within 1.2 x the view depth when there is no fog)
# would stop halfway across the map, where the terrain (drawn within the
# view depth plus the camera's height) goes on.
cat > "$root/bin/GfxOptionPropDB.txt" <<'GFXOPTIONS'
Root {
	GfxLod_Definitions {
		GfxLod_0 {
			ViewingDistance = '0'
		}
		GfxLod_1 {
			ViewingDistance = '1'
		}
	}
	GfxComponentLOD_Definitions {
		ViewingDistance {
			ViewingDistance_0 {
				Vesk/Config/Global/ViewDepth = '320'
			}
			ViewingDistance_1 {
				Vesk/Config/Global/ViewDepth = '200'
			}
		}
	}
}
GFXOPTIONS
python3 "$(dirname "$0")/make-videos.py" "$root/Data/Base/Video" --seconds 1 --size 320x240
cat > "$root/Data/Base/Game.ini" <<'INI'
; The demo's game settings: one small map, two players.
[Game]
Name=Demo
Players=2
INI
# The macro's tour: once the level runs and the game script's camera
# controller holds the view (it takes it on the first visible frame, five
# seconds of game time after the level shows, so the tour waits ten), a shot from the level camera, a cut to a low
# camera near the ground (shot, then a game-play command "MacroLow" that
# tells the server, which takes its own shot), a six-second glide to a view
# over the village from the north-east (shot), then back to the level camera
# ("MacroDone") and "idle.txt", whose loading ends the macro's hold on the
# camera, so that the benchmark flight can move it later. The shots go to
# the documents folder.
cat > "$root/Data/Base/Scripts/Makros/autostart.txt" <<'MAKRO'
# The demo's tour: waits for the level, then shoots.
waitlevel
echo text "Macro tour" time 5
waittime time 10
screenshot file makro1.tga
cameramove eye "282 204 50" lookat "250 246 40" time 0
waittime time 2
screenshot file makro2.tga
command action MacroLow
waittime time 3
cameramove eye "330 300 72" lookat "256 240 38" time 6
waittime time 7
screenshot file makro3.tga
waittime time 1
cameramove eye "256 72 112" lookat "256 256 18" time 0
waittime time 1
command action MacroDone
loadscript file idle.txt
MAKRO
printf '# Nothing more: loading this ends the tour'"'"'s camera.\n' > "$root/Data/Base/Scripts/Makros/idle.txt"
printf 'main.zsl\nDemoPanel.zsl\n' > "$root/Data/Base/Scripts/Game/Game.ini"
# The panel's own file is also built into the toolkit's tests.
cp "$(dirname "$0")/demo/DemoPanel.zsl" "$root/Data/Base/Scripts/Game/DemoPanel.zsl"
cp "$(dirname "$0")/demo/main.zsl" "$root/Data/Base/Scripts/Game/main.zsl"
python3 "$(dirname "$0")/../testing/fixtures/make_tone_ogg.py" "$root/Data/Base/Audio/Music/demo.ogg" 2
python3 - "$root/Data/Base/Texture/Effects" <<'SPRITES'
# The sky's sun and moon: 64x64 32-bit TGAs, a soft disc fading to
# transparent at its rim.
import struct, sys

def sprite(path, colour):
    size = 64
    rows = bytearray()
    for y in range(size):
        for x in range(size):
            d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5 / 32.0
            a = max(0.0, min(1.0, (1.0 - d) * 3.0))
            rows += bytes((colour[2], colour[1], colour[0], int(a * 255)))
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 32, 8)
    with open(path, "wb") as f:
        f.write(header + bytes(rows))

sprite(sys.argv[1] + "/sun.tga", (255, 236, 160))
sprite(sys.argv[1] + "/moon.tga", (200, 210, 235))
SPRITES
python3 "$(dirname "$0")/make-demo-textures.py" "$root/Data/Base/Texture"
python3 "$(dirname "$0")/make-demo-model.py" "$root"
python3 "$(dirname "$0")/make-demo-cards.py" "$root/Data/Base/UI"
python3 "$(dirname "$0")/make-demo-skin.py" "$root/Data/Base/UI"
# The help index and one help document with two tooltip topics.
mkdir -p "$root/Data/Base/Texts/Help"
cat > "$root/Data/Base/Texts/Help/index.txt" <<'HELPINDEX'
Index {
	helpfile = 'demo.veml'
}
HELPINDEX
cat > "$root/Data/Base/Texts/Help/demo.veml" <<'HELPDOC'
\{document Demo Help}
\{chapter -name demo Demo}
The demo island and its few buildings.
\{helpitem -name build_farm Build a farm -nodisplay}\{tooltipshort}Build a farm\{/tooltipshort}\{tooltipmedium} on open ground.\{/tooltipmedium}\{/helpitem}
\{helpitem -name demo_worker Worker}\{tooltipshort}A worker\{/tooltipshort}\{/helpitem}
HELPDOC
python3 - "$root/Data/Base" <<'SOUND'
# The sound events the client loads at start-up: one event, "demo_click",
# whose 0.1 s WAV the load's file check finds, and one crowd-sound group.
import math, os, struct, sys, wave

base = sys.argv[1]
# The folder the model script made, in its lower case: a second one that
# differs only in case would leave Wine's case-blind look-up to pick one.
init = os.path.join(base, "Scripts/Server/init")
sound = os.path.join(base, "Audio/Sound/demo")
os.makedirs(init, exist_ok=True)
os.makedirs(sound, exist_ok=True)
with open(os.path.join(init, "soundevents.txt"), "w") as f:
    f.write("Root {\n\tEvents = 'demo_events.txt'\n}\n")
with open(os.path.join(init, "UnitAcks.txt"), "w") as f:
    f.write("Root {\n}\n")
with open(os.path.join(init, "demo_events.txt"), "w") as f:
    f.write("Root {\n\tSoundPath = 'demo/'\n\tdemo_click {\n\t\tglobal = '1'\n"
            "\t\tsound {\n\t\t\twav = 'click.wav'\n\t\t\tvolume = '80'\n\t\t}\n\t}\n}\n")
with wave.open(os.path.join(sound, "click.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.2) * (1 - i / 2205)))
                           for i in range(2205)))
# The level's atmosphere set ("SAtmo" 1 "Demo.txt"): one ambient entry per
# ground class at both heights, each a playlist over a silent wave.
atmo = os.path.join(base, "Audio/AtmoTemplates")
os.makedirs(atmo, exist_ok=True)
with open(os.path.join(atmo, "Demo.txt"), "w") as f:
    f.write("Root {\n")
    for h in range(2):
        for m in range(9):
            f.write("\tmat0:%d:%d {\n\t\twav1 = 'demo/atmo_silence.wav'\n"
                    "\t\tplaylist = 'W1, P2000-4000'\n\t\tvolume = '60'\n\t}\n" % (h, m))
    f.write("}\n")
with wave.open(os.path.join(sound, "atmo_silence.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(b"\0\0" * 22050)
with open(os.path.join(base, "Audio/soundeffects.txt"), "w") as f:
    f.write("Additionals {\n\tdemo_crowd {\n\t\tmurmur {\n\t\t\twav = 'demo/click.wav'\n"
            "\t\t\tmintriggers = '3'\n\t\t\tmaxtriggers = '20'\n\t\t}\n\t}\n}\n")
SOUND
