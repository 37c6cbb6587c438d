#pragma once
// A scenario: the timeline the test peer plays to the client as its game
// server, one step a line, in the phase order map, world, ui, cut-scene,
// macro, quit. The parser checks every line (verb, argument count, keys,
// number ranges, phase order) before anything is played, so a bad line
// stops the run with its number instead of half a demo.
//
//   # comment                          blank lines and "#" lines are skipped
//   phase <name>                       opens the next phase
//   wait <ms>                          keep the links serviced
//   await <tag> <cmd> [ms]             a record from the client on the game link
//   shot <name>                        a named screenshot point
//   require-log <text>                 a line the client's log must hold
//   level-info eye=x,y,z look-at=x,y,z [slots=type:name,...] [size=w,h]
//   local-player <slot>                "SGameCmd" 15
//   process-begin <type>               "SGameCmd" 5
//   process-end <type>                 "SGameCmd" 6
//   terrain file=<file> name=<level>   "SScapCmd" 3 with the file's terrain
//   time-state time=<s> [rate=<r>]     "SGameCmd" 9
//   game-start                         "SGameCmd" 19
//   demo-log                           "SGameCmd" 48: the benchmark flight
//   object name=<name> owner=<id> at=x,y,z [class=<id>] [gfx=set,entry]
//          [type=<code>] [handle=<h>]  "SGObjCmd" 0; the class id is the
//                                      class's place in the client's class
//                                      files (none: -1); the type code
//                                      (BLDG, CHTR, ...) none when absent;
//                                      h the server handle (0 without it)
//   object-anim handle=<h> anim=<i> frames=<n> [speed=<fps>]
//                                      "SGObjCmd" 13: a batch of one entry
//                                      whose change record loops animation
//                                      i of the object's graphic entry over
//                                      frames 0..n-1 (speed 25 without it)
//   sound-event name=<event> file=<wav>
//                                      "SSound" 0: a table of one global
//                                      event playing the sound file
//   forest-size size=w,h               "SFrstCmd" 0: the forest grid in blocks
//                                      (0,0: the map's)
//   forest-cell cell=c,r               "SFrstCmd" 2: a cell of 31 standing
//                                      trees of size 16
//   sequence name=<file> [restore-camera=0|1]
//                                      "SGameCmd" 32: the client's automatic
//                                      player starts the cut-scene of that
//                                      name (below its sequences folder)
//   sequence-fade-in                   "SGameCmd" 33: the screen fades in
//   atmo name=<set>                    "SAtmo" 1: the level's atmosphere set
//   server-event name=<text>           "SGameCmd" 21: a generic server event
//                                      the game mode's script hears
//   map-ping player=<id> at=x,y,z      "SGameCmd" 81: a player's ping on the
//                                      minimap
//   scenery-size size=w,h              "SIObjCmd" 2: the scenery grid in cells
//   scenery gfx=set,entry at=x,y,z [count=n] [step=dx]
//                                      "SIObjCmd" 4: n records (1 without
//                                      count) of the entry, each step
//                                      further along x
//   quit                               "LConnect" 0, then the client's goodbye
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tlpeer {

inline constexpr std::array<const char*, 6> kapkScenarioPhases = {"map", "world", "ui", "cut-scene", "macro", "quit"};
inline constexpr int32_t kiScenarioMaxWaitMs = 600000;
// A class id far above any demo class list, low enough to catch a typo.
inline constexpr int32_t kiScenarioMaxClassId = 4095;
inline constexpr int32_t kiScenarioMaxHandle = 65535;
inline constexpr size_t kiScenarioMaxLines = 10000;
inline constexpr size_t kiScenarioMaxLineBytes = 1024;

struct SScenarioStep
{
    int32_t m_iLine = 0;
    std::string m_sVerb;
    std::vector<std::string> m_vsArgs;
    std::map<std::string, std::string> m_xKeys;
    // The rest of the line for "require-log".
    std::string m_sText;
    // Index into kapkScenarioPhases.
    int32_t m_iPhase = -1;
};

struct SScenario
{
    std::vector<SScenarioStep> m_vxSteps;
};

// False with "line N: <why>" in po_rsError for the first bad line.
bool ParseScenario(const std::string& p_krText, SScenario& po_rxScenario, std::string& po_rsError);

// Numbers and vectors of step arguments; the parser has checked them.
bool ScenarioInt(const std::string& p_krText, int64_t p_iMin, int64_t p_iMax, int64_t& po_riValue);
bool ScenarioFloat(const std::string& p_krText, double& po_rfValue);
bool ScenarioVec(const std::string& p_krText, int32_t p_iCount, std::vector<double>& po_rvfValues);

}  // namespace tlpeer
