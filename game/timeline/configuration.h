#pragma once
// The story map's graph settings: the size of a node slot and the gaps
// between slots, how a level's nodes are placed, the orientation, the ports
// and shape of the links and the margins around the node area. A value type;
// the graph tab builds one when it starts and hands it to its view, which
// keeps a copy (the orientation and alignment buttons change that copy).

namespace vela::Timeline3 {

// Placement of nodes across their level (Left, Center, Right) and of the
// levels in the view (Top, Center, Bottom).
enum class Align : int {
    Left = 0,
    Center = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
};

enum class LinkLineType : int {
    Straight = 0,  // one straight segment from parent to child
    Bent = 1,      // axis-parallel segments with right-angle corners
};

enum class EndPointPosType : int {
    Out = 0,     // a straight link ends at the child's near edge
    Center = 1,  // a straight link ends at the child's centre
};

class Configuration {
public:
    float UnitWidth = 300.0f;
    float UnitHeight = 300.0f;
    float UnitMarginWidth = 250.0f;
    float UnitMarginHeight = 300.0f;
    // Top, Center or Bottom; other values place no node.
    Timeline3::Align ViewAlign = Timeline3::Align::Top;
    // Levels are columns running left to right (else rows running down).
    bool IsHorizon = true;
    bool IsParentMuliPort = true;
    bool IsChildMuliPort = true;
    Timeline3::LinkLineType LinkLineType = Timeline3::LinkLineType::Bent;
    float OffsetPointPos = 0.0f;
    Timeline3::EndPointPosType EndPointPosType = Timeline3::EndPointPosType::Out;
    float CanvasMarginWidth = 0.0f;
    float CanvasMarginHeight = 0.0f;
    // Each node's own align shifts it across its level (Top placement only).
    bool EnableNodeAlign = false;

    Configuration() = default;
    Configuration(float unitWidth, float unitHeight, float unitMarginWidth, float unitMarginHeight,
                  Timeline3::Align viewAlign, bool isHorizon, bool isParentMuliPort, bool isChildMuliPort,
                  Timeline3::LinkLineType linkLineType, float offsetPointPos,
                  Timeline3::EndPointPosType endPointPosType, float canvasMarginWidth, float canvasMarginHeight,
                  bool enableNodeAlign) {
        Init(unitWidth, unitHeight, unitMarginWidth, unitMarginHeight, viewAlign, isHorizon, isParentMuliPort,
             isChildMuliPort, linkLineType, offsetPointPos, endPointPosType, canvasMarginWidth, canvasMarginHeight,
             enableNodeAlign);
    }

    void Init(float unitWidth, float unitHeight, float unitMarginWidth, float unitMarginHeight,
              Timeline3::Align viewAlign, bool isHorizon, bool isParentMuliPort, bool isChildMuliPort,
              Timeline3::LinkLineType linkLineType, float offsetPointPos, Timeline3::EndPointPosType endPointPosType,
              float canvasMarginWidth, float canvasMarginHeight, bool enableNodeAlign) {
        UnitWidth = unitWidth;
        UnitHeight = unitHeight;
        UnitMarginWidth = unitMarginWidth;
        UnitMarginHeight = unitMarginHeight;
        ViewAlign = viewAlign;
        IsHorizon = isHorizon;
        IsParentMuliPort = isParentMuliPort;
        IsChildMuliPort = isChildMuliPort;
        LinkLineType = linkLineType;
        OffsetPointPos = offsetPointPos;
        EndPointPosType = endPointPosType;
        CanvasMarginWidth = canvasMarginWidth;
        CanvasMarginHeight = canvasMarginHeight;
        EnableNodeAlign = enableNodeAlign;
    }
};

}  // namespace vela::Timeline3
