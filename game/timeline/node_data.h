#pragma once
// One node of the story map's graph as the node-data file describes it: its
// number, its children's numbers in file order, its size and offset, its own
// align, and what the layout finds out (its level and how many links end at
// it). Plain value type, kept by the graph view for the whole run; the
// fields are read through accessors and changed only through the operations.

#include <algorithm>
#include <vector>

#include "engine/core/math.h"
#include "game/timeline/configuration.h"

namespace vela::Timeline3 {

class NodeData {
public:
    explicit NodeData(int index) : m_index(index) {}

    // The node number; children refer to it.
    int index() const { return m_index; }
    // 1 for the root, 2 for its children, ...; -1 while unreached.
    int groupIndex() const { return m_groupIndex; }
    const std::vector<int>& childIndexList() const { return m_childIndexList; }
    int parentCount() const { return m_parentCount; }
    orin::Vec2 size() const { return m_size; }
    orin::Vec2 offsetPosition() const { return m_offsetPosition; }
    Timeline3::Align align() const { return m_align; }

    void SetSize(float width, float height) { m_size = {width, height}; }
    void SetOffsetPosition(float x, float y) { m_offsetPosition = {x, y}; }
    void SetAlign(Timeline3::Align align) { m_align = align; }
    void SetGroupIndex(int level) { m_groupIndex = level; }
    void AddParentCount() { ++m_parentCount; }
    void AddChild(int index) { m_childIndexList.push_back(index); }
    // Whether `node` is among this node's children.
    bool CheckChild(const NodeData& node) const {
        return std::find(m_childIndexList.begin(), m_childIndexList.end(), node.index()) != m_childIndexList.end();
    }

private:
    int m_index;
    int m_groupIndex = -1;
    std::vector<int> m_childIndexList;
    int m_parentCount = 0;
    orin::Vec2 m_size;
    orin::Vec2 m_offsetPosition;
    Timeline3::Align m_align = Timeline3::Align::Left;
};

}  // namespace vela::Timeline3
