#pragma once
// The story map's node-data text: a header line, then one node a line in
// five "|"-separated fields (number | children | width,height | x,y | align
// letter), blank lines skipped, every field trimmed. The first node is the
// root. Read by the graph view when it builds and by the content lint; the
// reader holds nothing.
//
// A line with fewer than five fields, a number that does not read, or an
// align letter other than L, C or R is an error of the file: it is reported
// as "file:line: message" and the line is skipped. A node number that comes
// again keeps its first line. Fields after the fifth are not read.

#include <string>
#include <string_view>
#include <vector>

#include "game/timeline/configuration.h"
#include "game/timeline/node_data.h"

namespace vela::Timeline3 {

struct NodeDataFile {
    std::vector<NodeData> nodes;      // in file order
    std::vector<std::string> errors;  // "file:line: message", in line order

    // Reads `text`; sizes of 0 stand for the configuration's unit size.
    static NodeDataFile Parse(std::string_view text, std::string_view fileName, const Configuration& config);
};

}  // namespace vela::Timeline3
