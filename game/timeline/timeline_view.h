#pragma once
// The story map's graph view: the node views and the links of a node-data
// file, laid out by TimelineLayout and drawn as child objects of the view —
// the links first (beneath), then the nodes. Node views, links and line
// pieces are made from the view's templates once and reused on every
// redraw. Built by its owner (the story map tab), never by itself.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/timeline/timeline_layout.h"

namespace orin {
class FieldMap;
}

namespace vela::Timeline3 {

// A node view: its label, its node, and where links end on it.
class Node : public orin::ui::UIElement {
public:
    orin::Ref<orin::ui::Text> label;

    void Init(const NodeData& data, orin::Vec2 size);
    void SetAnchoredPosition(orin::Vec2 position);
    void OnClick() {}
    int index() const { return m_index; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "Timeline3.Node"; }

private:
    int m_index = 0;
};

class TimelineView : public orin::ui::UIElement {
public:
    // The node-data text, a resource path ("Timeline/StoryMap.txt").
    std::string nodeDataFile;
    orin::TemplateRef nodePrefab;
    // One line piece (an image whose height is the line's thickness).
    orin::TemplateRef linePrefab;
    // The corner piece of links with corners (SkinLink); none draws plain links.
    orin::TemplateRef jointPrefab;
    // The line pieces' thickness (their template's height; its width for
    // links with corners, whose pieces stand upright).
    float lineThickness = 8.0f;

    void Build(const Configuration& config);
    void OnClickHorizonAlign();
    void OnClickVerticalAlign();
    void OnClickTopAlign();
    void OnClickCenterAlign();
    void OnClickBottomAlign();

    const TimelineLayout& layout() const { return m_layout; }
    // Where the map's cells go: above the nodes and links.
    orin::GameObject* cellRoot();
    Node* NodeView(int index) const;
    std::size_t shownLinkCount() const { return m_shownLinks; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimelineView"; }

protected:
    void Methods(orin::MethodMap& m) override;

private:
    void EnsureRoots();
    void Draw();

    TimelineLayout m_layout;
    orin::Ref<orin::GameObject> m_linkRoot;
    orin::Ref<orin::GameObject> m_nodeRoot;
    orin::Ref<orin::GameObject> m_cellRoot;
    std::vector<orin::Ref<Node>> _nodeContainer;
    // A link object with its pieces and corners, reused in order.
    struct LinkView {
        orin::Ref<orin::GameObject> root;
        std::vector<orin::Ref<orin::GameObject>> pieces;
        std::vector<orin::Ref<orin::GameObject>> joints;
    };
    std::vector<LinkView> m_links;
    std::size_t m_shownLinks = 0;
};

}  // namespace vela::Timeline3
