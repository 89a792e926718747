// Scene files: JSON under content/scenes/, validated against the component declarations.
//
// File shape:
//   { "scene": "GamePlay", "objects": [ NODE, ... ] }
//   NODE    = { "name": "Canvas", "tag": "Player", "active": true, "keepAlive": false,
//               "position": [x,y,z], "rotation": [pitch,yaw,roll], "scale": [x,y,z],
//               "components": [ { "type": "gamePlay", "enabled": true, FIELD: VALUE, ... } ],
//               "children": [ NODE | INCLUDE, ... ] }
//   INCLUDE = { "include": "gameplay/level0.json" }   a file { "objects": [ NODE, ... ] } whose
//             nodes are spliced in its place; the path is relative to the including file and
//             must stay inside the content folder.
// References are absolute object paths ("/Canvas/PausePanel"); a component reference names the
// object that carries the component. Every problem is a SceneError naming the file, the JSON
// pointer and the reason: malformed JSON, unknown component type or field, a value of the wrong
// type, a broken or ambiguous reference, an include cycle, nesting deeper than kMaxDepth.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_data.h"

namespace wf {

inline constexpr int kMaxSceneDepth = 32;  // object nesting, includes counted as levels

// `contentDir` bounds includes; pass the folder that holds scenes/.
SceneData parseSceneFile(const std::filesystem::path& file,
                         const std::filesystem::path& contentDir);
// For tests and tools: parse text as if it were `file`.
SceneData parseSceneText(std::string_view text, const std::filesystem::path& file,
                         const std::filesystem::path& contentDir);

// A field's value from text as a scene file would hold it (JSON: 3, 0.5, true, [1, 2, 3],
// "#ff8800"; a string field takes the text as it is), with the same checks. False with `error`
// set when the text does not fit; reference fields are not values and are refused.
bool parseFieldText(const FieldDesc& desc, std::string_view text, FieldValue& out,
                    std::string& error);

// content/scenes/scenes.json: { "scenes": ["Startup", "MainMenu", "GamePlay"] }. Scene N's file
// is content/scenes/<name>.json. Throws SceneError.
std::vector<std::string> readSceneList(const std::filesystem::path& contentDir);

}  // namespace wf
