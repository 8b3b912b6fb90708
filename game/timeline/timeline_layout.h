#pragma once
// The story map's graph without its views: levels, diagram size, node places
// and the shape of every link, computed from the node-data file and the
// configuration. The graph view (TimelineView) owns one and turns its results
// into node views and line pieces; the content lint and the benchmarks use it
// alone. Main thread, no engine objects; every pass is linear in nodes + links.
//
// Levels come from one preorder walk from the root with a visited set: a node
// takes the depth of the first path that reaches it and is linked from each
// of its parents. A child number that names no node, or a link back to a node
// on the walk's own path (a cycle), is reported and skipped; a node the root
// does not reach keeps level -1, is reported and left out of the layout.
// Levels are placed in ascending order, so a file not written in level order
// still draws every child right of (or below) its parent.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "game/timeline/configuration.h"
#include "game/timeline/node_data.h"

namespace vela::Timeline3 {

// Where a node view stands after a placing pass (the view's state).
struct NodePlace {
    orin::Vec2 anchoredPosition;  // layout position + the node's offset
    orin::Vec2 size;              // the view's size
    int inputLinkIndex = 0;       // links of this drawing pass ending here
    bool placed = false;          // a placing pass has moved it

    // 0 top, 1 right, 2 bottom, 3 left centre.
    std::array<orin::Vec2, 4> linkPoints() const;
};

// One line piece of a link, relative to the link's rectangle centre.
struct LinePiece {
    orin::Vec2 position;
    orin::Vec2 size;
    float rotation = 0.0f;  // degrees, counter-clockwise
};

// One drawn link: its rectangle in the diagram, its pieces, and for a link
// with corner pictures the corners shown (index 0..3) and where.
struct LinkShape {
    int parent = 0;  // node numbers
    int child = 0;
    orin::Vec2 rectCenter;
    orin::Vec2 rectSize;
    std::vector<LinePiece> pieces;
    std::array<std::optional<orin::Vec2>, 4> joints;
};

class TimelineLayout {
public:
    // Links with corner pieces (SkinLink) move a straight link's start back
    // by 20 units and draw every piece upright, turning horizontal runs by 90°.
    struct LinkStyle {
        bool skin = false;
        float lineThickness = 8.0f;
    };

    // Reads the node-data text, finds the levels and the diagram size; every
    // problem of the file goes to `errors` ("file:line: message" or a note
    // naming the node). Nodes are not placed yet.
    void Load(std::string_view nodeDataText, std::string_view fileName, const Configuration& config,
              orin::Vec2 defaultNodeSize);

    // Places the nodes with `align` (Top, Center or Bottom; any other value
    // places nothing) and redraws every link.
    void DrawNode(Align align);
    // Releases the last pass's links and draws them again from the node places.
    void DrawLink();

    // The orientation buttons: recompute the size, redraw with ViewAlign.
    void SetHorizon(bool isHorizon);
    void SetViewAlign(Align align);

    const Configuration& config() const { return _config; }
    void SetLinkStyle(LinkStyle style) { m_linkStyle = style; }
    const std::vector<NodeData>& nodes() const { return _nodeDataList; }
    // Level → nodes of the level (indices into nodes()), ascending levels.
    const std::map<int, std::vector<std::size_t>>& groups() const { return _nodeDataGroup; }
    int nodeWidth() const { return _nodeWidth; }
    int nodeHeight() const { return _nodeHeight; }
    orin::Vec2 canvasSize() const { return _NodeCanvasSize; }
    // The place of node `index` (its number), nullptr when it is not in the layout.
    const NodePlace* Place(int index) const;
    const NodeData* Find(int index) const;
    const std::vector<NodePlace>& places() const { return m_places; }
    const std::vector<LinkShape>& links() const { return _linkContainer; }
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    void DoInitNodeData();
    void ResizeCanvas();
    // The links the walk kept, per node (indices into nodes(), in list order
    // together with the child's place i in the parent's full list).
    struct KeptLink {
        std::size_t child;
        int listIndex;
    };
    void DoLink(std::size_t parent, std::size_t child, int i, int order, float orderMargin);

    Configuration _config;
    LinkStyle m_linkStyle;
    orin::Vec2 m_defaultNodeSize;
    std::string m_fileName;
    std::vector<NodeData> _nodeDataList;
    std::map<int, std::size_t> m_byIndex;
    std::vector<std::vector<KeptLink>> m_kept;
    std::map<int, std::vector<std::size_t>> _nodeDataGroup;
    int _nodeWidth = 0;
    int _nodeHeight = 0;
    orin::Vec2 _NodeCanvasSize;
    std::vector<NodePlace> m_places;
    std::vector<LinkShape> _linkContainer;
    std::vector<std::string> m_errors;
};

}  // namespace vela::Timeline3
