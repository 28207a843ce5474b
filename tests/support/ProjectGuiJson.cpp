/*
 * Reads the gui.json of the source tree byte for byte and parses it on first use into one shared,
 * constant tree.
 */
#include "support/ProjectGuiJson.h"

#include <fstream>
#include <sstream>

namespace lpmtest {

std::string projectGuiJsonText() {
    std::ifstream file(LPM_SOURCE_DIR "/assets/gui.json", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const Json::Value& projectGuiJson() {
    static const Json::Value root = Json::parse(Json::withoutByteOrderMark(projectGuiJsonText()));
    return root;
}

}  // namespace lpmtest
