/*
 * Works out where the nodes of a graph stand and which line pieces join them. Load parses the
 * nodes and DoInitNodeData walks them from the root to give levels, kept links and parent counts,
 * from which ResizeCanvas takes the canvas size. Nothing is placed until DrawNode runs, directly
 * or through SetHorizon or SetViewAlign; it ends in DrawLink, which picks a bend lane for each
 * link and leaves its shape to DoLink. _nodeDataList, m_kept and m_places run in parallel and are
 * indexed by list position, not by node number; m_byIndex translates.
 */
#include "game/timeline/timeline_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/timeline/node_data_file.h"
#include "game/util/format.h"

namespace vela::Timeline3 {

using util::Format;

// The middles of the edges in the fixed order top, right, bottom, left, with y pointing up. A 40
// by 20 node at (10, 0) gives (10, 10), (30, 0), (10, -10) and (-10, 0). DrawLink and DoLink pick
// by these numbers: links leave at 1 and enter at 3 when horizontal, and leave at 2 and enter at 0
// when vertical.
std::array<orin::Vec2, 4> NodePlace::linkPoints() const {
    const orin::Vec2 p = anchoredPosition;
    const float w = size.x;
    const float h = size.y;
    return {orin::Vec2{p.x, p.y + h / 2.0f}, orin::Vec2{p.x + w / 2.0f, p.y}, orin::Vec2{p.x, p.y - h / 2.0f},
            orin::Vec2{p.x - w / 2.0f, p.y}};
}

void TimelineLayout::Load(std::string_view nodeDataText, std::string_view fileName, const Configuration& config,
                          orin::Vec2 defaultNodeSize) {
    _config = config;
    m_defaultNodeSize = defaultNodeSize;
    m_fileName = std::string(fileName);
    NodeDataFile file = NodeDataFile::Parse(nodeDataText, fileName, config);
    _nodeDataList = std::move(file.nodes);
    // Replaces the errors of an earlier load, and has to come before DoInitNodeData, which adds
    // its own to the list.
    m_errors = std::move(file.errors);
    _linkContainer.clear();
    DoInitNodeData();
}

// Looks up by node number. The pointer goes into _nodeDataList, so it must not be kept across
// another Load.
const NodeData* TimelineLayout::Find(int index) const {
    const auto it = m_byIndex.find(index);
    return it == m_byIndex.end() ? nullptr : &_nodeDataList[it->second];
}

const NodePlace* TimelineLayout::Place(int index) const {
    const auto it = m_byIndex.find(index);
    // A node the walk never reached still has a negative level and no place of its own, so it gets
    // nullptr like an unknown number. A reached node has its real position only after DrawNode.
    if (it == m_byIndex.end() || _nodeDataList[it->second].groupIndex() < 0) return nullptr;
    return &m_places[it->second];
}

void TimelineLayout::DoInitNodeData() {
    m_byIndex.clear();
    // emplace keeps the first entry if a number occurs twice, so links by that number lead to the
    // earlier node.
    for (std::size_t n = 0; n < _nodeDataList.size(); ++n) m_byIndex.emplace(_nodeDataList[n].index(), n);
    m_kept.assign(_nodeDataList.size(), {});
    _nodeDataGroup.clear();
    m_places.assign(_nodeDataList.size(), NodePlace{});

    // One preorder walk from the root. The stack holds (node, next child to
    // look at); `onPath` marks the nodes of the current path, so a link to one
    // of them is a cycle rather than a second parent.
    if (!_nodeDataList.empty()) {
        std::vector<char> onPath(_nodeDataList.size(), 0);
        std::vector<std::pair<std::size_t, std::size_t>> stack;
        // The first node of the file is the root, whatever its number. A level below 0 means not
        // reached yet, so the root needs its level before the walk starts.
        _nodeDataList[0].SetGroupIndex(1);
        onPath[0] = 1;
        stack.emplace_back(0, 0);
        while (!stack.empty()) {
            // Both names refer to the entry on the stack, so advancing `next` is remembered when
            // the walk comes back to this node. A push may move the stack's storage, which is why
            // the push is the last step of a round and neither name is used after it.
            auto& [node, next] = stack.back();
            const std::vector<int>& children = _nodeDataList[node].childIndexList();
            if (next == children.size()) {
                onPath[node] = 0;
                stack.pop_back();
                continue;
            }
            const int childNumber = children[next++];
            const auto found = m_byIndex.find(childNumber);
            const NodeData& parent = _nodeDataList[node];
            if (found == m_byIndex.end()) {
                m_errors.push_back(Format("{0}: node {1} names child {2}, which is not in the file; the link is left out",
                                          m_fileName, parent.index(), childNumber));
                continue;
            }
            const std::size_t child = found->second;
            if (onPath[child]) {
                m_errors.push_back(Format("{0}: node {1} links back to node {2} (a cycle); the link is left out",
                                          m_fileName, parent.index(), childNumber));
                continue;
            }
            const bool sameChildAgain =
                std::any_of(m_kept[node].begin(), m_kept[node].end(), [&](const KeptLink& k) { return k.child == child; });
            if (sameChildAgain) {
                m_errors.push_back(Format("{0}: node {1} names child {2} twice; it is linked once", m_fileName,
                                          parent.index(), childNumber));
                continue;
            }
            // listIndex counts the kept links only, not the places in the file: children 5, 99 and
            // 6, with 99 missing, give 5 index 0 and 6 index 1. DoLink spreads the parent's ports
            // by this number, so a gap would leave a port empty.
            m_kept[node].push_back({child, static_cast<int>(m_kept[node].size())});
            // A node that already has a level keeps it; the new link is kept, but its children
            // aren't walked again. The level comes from the first path found, not the shortest: if
            // the root names 2 and then 4, and 2 also names 4, node 4 gets level 3 and the root's
            // own link to it skips a level.
            if (_nodeDataList[child].groupIndex() < 0) {
                _nodeDataList[child].SetGroupIndex(_nodeDataList[node].groupIndex() + 1);
                onPath[child] = 1;
                stack.emplace_back(child, 0);
            }
        }
    }

    for (std::size_t n = 0; n < _nodeDataList.size(); ++n) {
        const NodeData& node = _nodeDataList[n];
        if (node.groupIndex() < 0) {
            m_errors.push_back(
                Format("{0}: node {1} cannot be reached from the root; it is left out", m_fileName, node.index()));
            continue;
        }
        // Members are added in file order, and DrawNode lines them up in that order, so the file
        // decides who stands first within a level.
        _nodeDataGroup[node.groupIndex()].push_back(n);
    }
    for (const auto& [level, members] : _nodeDataGroup) {
        for (std::size_t parent : members) {
            // Counted from kept links only, so that a dropped link doesn't reserve an entry port
            // on the child. This needs the finished walk, as a later parent may still add a link.
            for (const KeptLink& link : m_kept[parent]) _nodeDataList[link.child].AddParentCount();
        }
    }
    // Width is the number of levels and height the size of the fullest level, whichever way the
    // graph is turned; ResizeCanvas maps them to columns and rows.
    _nodeWidth = static_cast<int>(_nodeDataGroup.size());
    _nodeHeight = 0;
    for (const auto& [level, members] : _nodeDataGroup) _nodeHeight = std::max(_nodeHeight, static_cast<int>(members.size()));
    ResizeCanvas();
}

void TimelineLayout::ResizeCanvas() {
    const int cols = _config.IsHorizon ? _nodeWidth : _nodeHeight;
    const int rows = _config.IsHorizon ? _nodeHeight : _nodeWidth;
    // Units, the gaps between them and a margin at both ends. Three columns of 100 with gaps of 50
    // and a canvas margin of 20 make 300 + 100 + 40 = 440.
    _NodeCanvasSize.x = _config.UnitMarginWidth * static_cast<float>(cols - 1) + _config.UnitWidth * static_cast<float>(cols) +
                        2.0f * _config.CanvasMarginWidth;
    _NodeCanvasSize.y = _config.UnitMarginHeight * static_cast<float>(rows - 1) +
                        _config.UnitHeight * static_cast<float>(rows) + 2.0f * _config.CanvasMarginHeight;
}

void TimelineLayout::SetHorizon(bool isHorizon) {
    _config.IsHorizon = isHorizon;
    // Turning the graph swaps columns and rows, and DrawNode measures from the canvas edges, so
    // the new size must be there first. A change of alignment alone leaves the size as it is.
    ResizeCanvas();
    DrawNode(_config.ViewAlign);
}

void TimelineLayout::SetViewAlign(Align align) {
    _config.ViewAlign = align;
    DrawNode(align);
}

void TimelineLayout::DrawNode(Align align) {
    const Configuration& c = _config;
    const float W = _NodeCanvasSize.x;
    const float H = _NodeCanvasSize.y;
    const float UW = c.UnitWidth, UH = c.UnitHeight, CW = c.CanvasMarginWidth, CH = c.CanvasMarginHeight;
    const float stepX = UW + c.UnitMarginWidth;
    const float stepY = UH + c.UnitMarginHeight;
    // With any other value no node is moved, and only the links are drawn again from the places
    // already held.
    const bool places = align == Align::Top || align == Align::Center || align == Align::Bottom;
    if (places) {
        const float rH = (H - 2.0f * CH) / 3.0f;
        const float rW = (W - 2.0f * CW) / 3.0f;
        int k = 0;
        for (const auto& [level, members] : _nodeDataGroup) {
            const float kf = static_cast<float>(k);
            const float n = static_cast<float>(members.size());
            float shift = 0.0f;  // the running shift of own-aligned nodes
            for (std::size_t j = 0; j < members.size(); ++j) {
                const float jf = static_cast<float>(j);
                const NodeData& node = _nodeDataList[members[j]];
                float x = 0.0f;
                float y = 0.0f;
                if (c.IsHorizon) {
                    // Positions are measured from the canvas centre. On a canvas 440 wide with
                    // units of 100, gaps of 50 and a margin of 20, the levels stand at -150, 0 and
                    // 150.
                    x = UW / 2.0f - W / 2.0f + CW + stepX * kf;
                    if (align == Align::Top) y = H / 2.0f - UH / 2.0f - CH - stepY * jf;
                    // Centres the column around 0: three nodes with a step of 80 stand at 80, 0
                    // and -80. Bottom uses the same step but puts the last node against the lower
                    // margin.
                    if (align == Align::Center) y = stepY * (n - 1.0f) / 2.0f - stepY * jf;
                    if (align == Align::Bottom) y = UH / 2.0f - H / 2.0f + CH + stepY * (n - 1.0f) - stepY * jf;
                } else {
                    y = H / 2.0f - UH / 2.0f - CH - stepY * kf;
                    if (align == Align::Top) x = UW / 2.0f - W / 2.0f + CW + stepX * jf;
                    if (align == Align::Center) x = -stepX * (n - 1.0f) / 2.0f + stepX * jf;
                    if (align == Align::Bottom) x = W / 2.0f - UW / 2.0f - CW - stepX * (n - 1.0f) + stepX * jf;
                }
                if (align == Align::Top && c.EnableNodeAlign) {
                    const float unit = c.IsHorizon ? rH : rW;
                    // The shift isn't reset between nodes, so a node's own alignment also moves
                    // those after it in the level. Left, Center, Center gives shifts of 0, one
                    // third and two thirds of the inner canvas.
                    if (node.align() == Align::Center) shift += unit;
                    if (node.align() == Align::Right) shift += 2.0f * unit;
                    if (c.IsHorizon) {
                        y -= shift;
                    } else {
                        x += shift;
                    }
                }
                NodePlace& place = m_places[members[j]];
                // Binding the view: its size is the node's unless both are 0 or less.
                if (!place.placed || align == Align::Top) {
                    const orin::Vec2 s = node.size();
                    place.size = (s.x <= 0.0f && s.y <= 0.0f) ? m_defaultNodeSize : s;
                }
                place.anchoredPosition = {x + node.offsetPosition().x, y + node.offsetPosition().y};
                place.placed = true;
            }
            ++k;
        }
    }
    // Comes last because the link ends are read from the places just set.
    DrawLink();
}

void TimelineLayout::DrawLink() {
    _linkContainer.clear();
    // Every pass counts its entry ports from zero, whether or not it placed
    // a node (otherwise the ports drift with each redraw).
    for (NodePlace& place : m_places) place.inputLinkIndex = 0;
    const bool h = _config.IsHorizon;
    const float M = h ? _config.UnitMarginWidth : _config.UnitMarginHeight;

    enum class Dir { Rising, Falling, Aligned };
    // Compares where the link leaves with where it enters, across the flow of the graph. In a
    // vertical graph Rising therefore means that the child lies further right. Only exactly equal
    // values count as Aligned.
    auto direction = [&](std::size_t parent, std::size_t child) {
        const auto from = m_places[parent].linkPoints()[h ? 1 : 2];
        const auto to = m_places[child].linkPoints()[h ? 3 : 0];
        const float a = h ? from.y : from.x;
        const float b = h ? to.y : to.x;
        return b > a ? Dir::Rising : (b < a ? Dir::Falling : Dir::Aligned);
    };

    // Each level's links share the gap behind it. The first pass counts the rising and falling
    // ones, the second adds the aligned ones, and the third draws. The counts must be complete
    // before drawing, because they set the width of the lanes.
    for (const auto& [level, members] : _nodeDataGroup) {
        int cA = 0;
        int cB = 0;
        for (std::size_t parent : members) {
            for (const KeptLink& link : m_kept[parent]) {
                const Dir d = direction(parent, link.child);
                if (d == Dir::Rising) ++cA;
                if (d == Dir::Falling) ++cB;
            }
        }
        for (std::size_t parent : members) {
            for (const KeptLink& link : m_kept[parent]) {
                if (direction(parent, link.child) != Dir::Aligned) continue;
                // An aligned link joins a side that already has links: a first child prefers the
                // falling side when horizontal and the rising side when vertical, and the others
                // take the opposite one. With no bending link in the level it isn't counted and
                // needs no lane.
                if (link.listIndex == 0 && h && cB >= 1) {
                    ++cB;
                } else if (link.listIndex == 0 && !h && cA >= 1) {
                    ++cA;
                } else if (cA > 0 || cB > 0) {
                    if (h) {
                        ++cA;
                    } else {
                        ++cB;
                    }
                }
            }
        }
        // Lanes are handed out in opposite directions for the two sides, and turned round for a
        // vertical graph. In a horizontal gap of 60 with two links on each side the margin is 20:
        // rising links bend 20 and then 40 behind the start, falling ones 40 and then 20.
        int orderA = h ? 0 : cA - 1;
        int orderB = h ? cB - 1 : 0;
        const float marginA = M / static_cast<float>(cA + 1);
        const float marginB = M / static_cast<float>(cB + 1);
        // The lane width last used by an aligned link of this level. A lone aligned link with no
        // crowded side takes it over with lane 0; while it is still 0, such a link bends right at
        // its start.
        float carry = 0.0f;
        auto rising = [&](std::size_t parent, const KeptLink& link) {
            DoLink(parent, link.child, link.listIndex, orderA, marginA);
            orderA += h ? 1 : -1;
        };
        auto falling = [&](std::size_t parent, const KeptLink& link) {
            DoLink(parent, link.child, link.listIndex, orderB, marginB);
            orderB += h ? -1 : 1;
        };
        for (std::size_t parent : members) {
            const bool several = m_kept[parent].size() > 1;
            for (const KeptLink& link : m_kept[parent]) {
                // Asking for the direction again gives the same answer as in the counting passes,
                // as DoLink changes only the port counter of a place and never its position or
                // size.
                switch (direction(parent, link.child)) {
                    case Dir::Rising: rising(parent, link); break;
                    case Dir::Falling: falling(parent, link); break;
                    case Dir::Aligned:
                        if (several) {
                            // The first child bends the way the falling links
                            // do (horizontal) or the rising ones (vertical).
                            const bool first = link.listIndex == 0;
                            if (first == h) {
                                falling(parent, link);
                                carry = marginB;
                            } else {
                                rising(parent, link);
                                carry = marginA;
                            }
                        } else if (cA >= 2) {
                            rising(parent, link);
                            carry = marginA;
                        } else if (cB >= 2) {
                            falling(parent, link);
                            carry = marginB;
                        } else {
                            DoLink(parent, link.child, link.listIndex, 0, carry);
                        }
                        break;
                }
            }
        }
    }
}

void TimelineLayout::DoLink(std::size_t parentAt, std::size_t childAt, int i, int order, float orderMargin) {
    const Configuration& c = _config;
    // Another line type adds no shape and uses up no entry port.
    if (c.LinkLineType != LinkLineType::Bent && c.LinkLineType != LinkLineType::Straight) return;
    const bool h = c.IsHorizon;
    const NodeData& parentData = _nodeDataList[parentAt];
    const NodeData& childData = _nodeDataList[childAt];
    const NodePlace& parent = m_places[parentAt];
    NodePlace& child = m_places[childAt];

    orin::Vec2 start = parent.linkPoints()[h ? 1 : 2];
    orin::Vec2 end = child.linkPoints()[h ? 3 : 0];
    if (h) {
        // A positive offset moves both ends inwards, the start back into the parent and the end on
        // into the child, so that the line reaches under the nodes' edges.
        start.x -= c.OffsetPointPos;
        end.x += c.OffsetPointPos;
    } else {
        start.y += c.OffsetPointPos;
        end.y -= c.OffsetPointPos;
    }
    if (c.LinkLineType == LinkLineType::Straight && c.EndPointPosType == EndPointPosType::Center) {
        end = child.anchoredPosition;
    }
    const float Sp = h ? parent.size.y : parent.size.x;
    const float Sc = h ? child.size.y : child.size.x;
    const int childCount = static_cast<int>(m_kept[parentAt].size());

    // Without several ports the link leaves at the middle of the side. With them the side is split
    // evenly by the kept children: a side of 90 with two children has ports at 30 and 60.
    float parentLinkMargin = Sp / 2.0f;
    int parentLinkIndex = 0;
    if (c.IsParentMuliPort) {
        parentLinkMargin = Sp / static_cast<float>(childCount + 1);
        parentLinkIndex = i;
    }
    float inputLinkMargin = Sc / 2.0f;
    int inputLinkIndex = 0;
    float inputOffset = 0.0f;
    if (c.IsChildMuliPort) {
        inputLinkMargin = Sc / static_cast<float>(childData.parentCount() + 1);
        inputLinkIndex = child.inputLinkIndex;
        // The port's distance from the middle of the child's side. With a side of 90 and two
        // parents the margin is 30, so the first link enters at +15 and the second at -15; a
        // single parent gives 0.
        inputOffset = Sc / 2.0f - inputLinkMargin * static_cast<float>(inputLinkIndex + 1);
    } else if (!c.IsParentMuliPort) {
        order = 0;
        orderMargin = (h ? c.UnitMarginHeight : c.UnitMarginWidth) / 2.0f;
    }
    const bool single = childCount == 1 && childData.parentCount() == 1;
    const float T = m_linkStyle.lineThickness;

    LinkShape shape;
    shape.parent = parentData.index();
    shape.child = childData.index();
    auto horizontalPiece = [&](orin::Vec2 at, float length) {
        // With a skin the length always runs along the piece's own y axis, so a horizontal piece
        // is a vertical one turned by 90 degrees. Without one, width and height are simply
        // swapped.
        if (m_linkStyle.skin) return LinePiece{at, {T, length}, 90.0f};
        return LinePiece{at, {length, T}, 0.0f};
    };
    auto verticalPiece = [&](orin::Vec2 at, float length) { return LinePiece{at, {T, length}, 0.0f}; };

    if (c.LinkLineType == LinkLineType::Straight) {
        if (m_linkStyle.skin) {
            if (h) {
                start.x -= 20.0f;
            } else {
                start.y -= 20.0f;
            }
        }
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        // The pieces and joints are positioned relative to this centre, not to the canvas, so the
        // shape can be moved as one.
        shape.rectCenter = (start + end) / 2.0f;
        shape.rectSize = {std::fabs(dx), std::fabs(dy)};
        const float length = std::sqrt(dx * dx + dy * dy);
        // The factor turns radians into degrees. A line with dx 30 and dy 40 is 50 long at about
        // 53.13 degrees.
        const float angle = std::atan2(dy, dx) * 57.29578f;
        if (m_linkStyle.skin) {
            shape.pieces.push_back({{0.0f, 0.0f}, {T, length}, angle + 90.0f});
        } else {
            shape.pieces.push_back({{0.0f, 0.0f}, {length, T}, angle});
        }
    } else {
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        shape.rectCenter = (start + end) / 2.0f;
        shape.rectSize = {std::fabs(dx), std::fabs(dy)};
        const float L = h ? std::fabs(dx) : std::fabs(dy);
        const float P = static_cast<float>(parentLinkIndex + 1) * parentLinkMargin;
        // Q is how far behind the start the link bends. With L 100, lane 0 and a margin of 20 the
        // first run takes 20 and the rest 80.
        const float Q = static_cast<float>(order + 1) * orderMargin;
        // The run after the bend never gets a negative length, even when the
        // staggering pushes the bend past the child.
        const float rest = std::max(0.0f, L - Q);
        if (h) {
            const float Hp = parent.size.y;
            // Heights of the two ports relative to the centre of the shape: the parent's ports
            // count down from its top edge, and the child's offset is taken from its middle.
            const float Ypar = Hp / 2.0f - dy / 2.0f - P;
            const float Yin = dy / 2.0f + inputOffset;
            // A straight piece will do only if both nodes have this one link; otherwise either end
            // may use a port away from the middle.
            if (start.y == end.y && single) {
                shape.pieces.push_back(horizontalPiece({0.0f, Hp / 2.0f - P}, L));
            } else {
                // For L 100 and Q 20 the first run covers -50 to -30 and the second -30 to 50,
                // with the cross piece at -30 joining them.
                shape.pieces.push_back(horizontalPiece({Q / 2.0f - L / 2.0f, Ypar}, Q));
                shape.pieces.push_back(horizontalPiece({Q / 2.0f, Yin}, rest));
                shape.pieces.push_back(verticalPiece({Q - L / 2.0f, (Ypar + Yin) / 2.0f}, std::fabs(Yin - Ypar)));
                if (m_linkStyle.skin && Ypar < Yin) {
                    // A joint's slot tells which way its corner opens: 0 joins left and up, 1
                    // right and up, 2 left and down, 3 right and down. The vertical case below
                    // keeps to the same slots. Ports at equal height need no corner, so none is
                    // set.
                    shape.joints[0] = orin::Vec2{Q - L / 2.0f, Ypar};
                    shape.joints[3] = orin::Vec2{Q - L / 2.0f, Yin};
                } else if (m_linkStyle.skin && Ypar > Yin) {
                    shape.joints[2] = orin::Vec2{Q - L / 2.0f, Ypar};
                    shape.joints[1] = orin::Vec2{Q - L / 2.0f, Yin};
                }
            }
        } else {
            const float Wp = parent.size.x;
            const float Wc = child.size.x;
            // The vertical graph counts the ports of both nodes from the left edge, and the link
            // runs down from L / 2 to -L / 2, so the bend lies at L / 2 - Q.
            const float Xpar = P - Wp / 2.0f - dx / 2.0f;
            const float Xin = dx / 2.0f - Wc / 2.0f + static_cast<float>(inputLinkIndex + 1) * inputLinkMargin;
            if (start.x == end.x && single) {
                shape.pieces.push_back(verticalPiece({P - Wp / 2.0f, 0.0f}, L));
            } else {
                shape.pieces.push_back(verticalPiece({Xpar, (L - Q) / 2.0f}, Q));
                shape.pieces.push_back(verticalPiece({Xin, -Q / 2.0f}, rest));
                shape.pieces.push_back(horizontalPiece({(Xpar + Xin) / 2.0f, L / 2.0f - Q}, std::fabs(Xin - Xpar)));
                if (m_linkStyle.skin && Xpar < Xin) {
                    shape.joints[1] = orin::Vec2{Xpar, L / 2.0f - Q};
                    shape.joints[2] = orin::Vec2{Xin, L / 2.0f - Q};
                } else if (m_linkStyle.skin && Xpar > Xin) {
                    shape.joints[0] = orin::Vec2{Xpar, L / 2.0f - Q};
                    shape.joints[3] = orin::Vec2{Xin, L / 2.0f - Q};
                }
            }
        }
    }
    // The next link into this child takes the next port. Ports thus follow the drawing order, and
    // DrawLink has to reset the counters before each pass.
    ++child.inputLinkIndex;
    _linkContainer.push_back(std::move(shape));
}

}  // namespace vela::Timeline3
