/*
 * Turns the layout's results into scene objects: a view for each placed node, and for each link a
 * root with line pieces and corner pictures. Build reads the node file, hands it to the layout,
 * reports the layout's errors and draws. Draw copies places and shapes without working out any
 * geometry. Objects are kept between passes, nodes found by number and links by their position in
 * the list; link parts left over are made inactive, not destroyed.
 */
#include "game/timeline/timeline_view.h"

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "engine/ui/rect_transform.h"
#include "game/util/format.h"

namespace vela::Timeline3 {

void Node::Fields(orin::FieldMap& f) { f("label", label); }

void Node::Init(const NodeData& data, orin::Vec2 size) {
    m_index = data.index();
    if (orin::ui::Text* t = label.Get()) t->SetText(util::Format("Node {0} - {1}", data.groupIndex(), data.index()));
    rectTransform()->SetSizeDelta(size);
}

void Node::SetAnchoredPosition(orin::Vec2 position) { rectTransform()->SetAnchoredPosition(position); }

void TimelineView::Fields(orin::FieldMap& f) {
    f("nodeDataFile", nodeDataFile);
    f("nodePrefab", nodePrefab);
    f("linePrefab", linePrefab);
    f("jointPrefab", jointPrefab);
    f("lineThickness", lineThickness);
}

void TimelineView::Methods(orin::MethodMap& m) {
    m("OnClickHorizonAlign", &TimelineView::OnClickHorizonAlign);
    m("OnClickVerticalAlign", &TimelineView::OnClickVerticalAlign);
    m("OnClickTopAlign", &TimelineView::OnClickTopAlign);
    m("OnClickCenterAlign", &TimelineView::OnClickCenterAlign);
    m("OnClickBottomAlign", &TimelineView::OnClickBottomAlign);
}

void TimelineView::EnsureRoots() {
    auto make = [this](orin::Ref<orin::GameObject>& ref, const char* name) {
        if (ref.Get()) return;
        orin::ui::RectTransform* r = orin::ui::RectTransform::Create(name, gameObject());
        // With zero size and both anchors at the centre, children measure their positions from the
        // view's centre, and resizing the view in Draw does not stretch the root.
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetSizeDelta({0.0f, 0.0f});
        ref = r->gameObject();
    };
    make(m_linkRoot, "Links");
    make(m_nodeRoot, "Nodes");
    make(m_cellRoot, "Cells");
}

orin::GameObject* TimelineView::cellRoot() {
    EnsureRoots();
    return m_cellRoot.Get();
}

Node* TimelineView::NodeView(int index) const {
    // This is a linear search, and Draw runs it for each placed node, so the cost of a redraw
    // grows with nodes times views.
    for (const auto& n : _nodeContainer) {
        if (Node* node = n.Get(); node && node->index() == index) return node;
    }
    return nullptr;
}

void TimelineView::Build(const Configuration& config) {
    EnsureRoots();
    std::string text;
    // With no file name, or a file that fails to load, text stays empty and the layout is still
    // loaded and drawn from it.
    if (!nodeDataFile.empty()) {
        std::string error;
        if (const auto asset = orin::Resources::Get().LoadText(nodeDataFile, error)) {
            text = std::string(asset->text());
        } else {
            orin::ReportError("TimelineView: " + error);
        }
    }
    // Must come before DrawNode, which draws the links with this style; corner pictures are on
    // exactly when a joint template is set.
    m_layout.SetLinkStyle({static_cast<bool>(jointPrefab), lineThickness});
    const orin::Vec2 nodeSize{config.UnitWidth, config.UnitHeight};
    m_layout.Load(text, nodeDataFile, config, nodeSize);
    for (const std::string& e : m_layout.errors()) orin::ReportError(e);
    m_layout.DrawNode(config.ViewAlign);
    Draw();
}

// The click handlers share one pattern: the layout recomputes its places and links, then Draw
// carries them to the views, which would otherwise keep their old places.
void TimelineView::OnClickHorizonAlign() {
    m_layout.SetHorizon(true);
    Draw();
}
void TimelineView::OnClickVerticalAlign() {
    m_layout.SetHorizon(false);
    Draw();
}
void TimelineView::OnClickTopAlign() {
    m_layout.SetViewAlign(Align::Top);
    Draw();
}
void TimelineView::OnClickCenterAlign() {
    m_layout.SetViewAlign(Align::Center);
    Draw();
}
void TimelineView::OnClickBottomAlign() {
    m_layout.SetViewAlign(Align::Bottom);
    Draw();
}

void TimelineView::Draw() {
    rectTransform()->SetSizeDelta(m_layout.canvasSize());
    // Node views, made once per node and moved on every redraw.
    for (const NodeData& data : m_layout.nodes()) {
        const NodePlace* place = m_layout.Place(data.index());
        if (!place || !place->placed) continue;
        Node* node = NodeView(data.index());
        if (!node && nodePrefab) {
            orin::GameObject* go = nodePrefab->Instantiate(m_nodeRoot.Get());
            node = go ? go->GetComponent<Node>() : nullptr;
            if (node) _nodeContainer.emplace_back(node);
        }
        if (!node) continue;
        node->Init(data, place->size);
        node->SetAnchoredPosition(place->anchoredPosition);
    }
    // Links: reuse the objects of the last pass, make more only when needed.
    const std::vector<LinkShape>& shapes = m_layout.links();
    for (std::size_t n = 0; n < shapes.size(); ++n) {
        // n climbs by one from 0, so testing for equality is enough: with 5 links kept and 7
        // shapes, 0 to 4 are reused while 5 and 6 are added.
        if (n == m_links.size()) {
            LinkView view;
            orin::ui::RectTransform* r = orin::ui::RectTransform::Create("Link", m_linkRoot.Get());
            r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            view.root = r->gameObject();
            m_links.push_back(std::move(view));
        }
        // Taken after the push above, since growing the vector can move its elements and leave an
        // earlier reference dangling.
        LinkView& view = m_links[n];
        orin::GameObject* root = view.root.Get();
        if (!root) continue;
        root->SetActive(true);
        auto* rect = root->GetComponent<orin::ui::RectTransform>();
        rect->SetAnchoredPosition(shapes[n].rectCenter);
        rect->SetSizeDelta(shapes[n].rectSize);
        const LinkShape& shape = shapes[n];
        for (std::size_t p = 0; p < shape.pieces.size(); ++p) {
            if (p == view.pieces.size()) {
                orin::GameObject* piece = linePrefab ? linePrefab->Instantiate(root) : nullptr;
                // Stopping at the first piece that cannot be made keeps piece p in slot p.
                if (!piece) break;
                view.pieces.emplace_back(piece);
            }
            orin::GameObject* piece = view.pieces[p].Get();
            if (!piece) continue;
            piece->SetActive(true);
            auto* pr = piece->GetComponent<orin::ui::RectTransform>();
            // Piece positions are relative to the link's centre, so the anchors are set there
            // whatever the template has.
            pr->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            pr->SetAnchoredPosition(shape.pieces[p].position);
            pr->SetSizeDelta(shape.pieces[p].size);
            pr->SetLocalEulerZ(shape.pieces[p].rotation);
        }
        // A link that had 3 pieces and now needs 1 hides slots 1 and 2 and keeps them for a later
        // pass.
        for (std::size_t p = shape.pieces.size(); p < view.pieces.size(); ++p) {
            if (orin::GameObject* piece = view.pieces[p].Get()) piece->SetActive(false);
        }
        // All four corners are made even if few are shown, because the slot number is also the
        // corner number that picks the joint's place and its turn.
        for (std::size_t j = 0; j < 4 && jointPrefab; ++j) {
            if (j == view.joints.size()) {
                orin::GameObject* joint = jointPrefab->Instantiate(root);
                if (!joint) break;
                view.joints.emplace_back(joint);
            }
            orin::GameObject* joint = view.joints[j].Get();
            if (!joint) continue;
            joint->SetActive(shape.joints[j].has_value());
            if (shape.joints[j]) {
                auto* jr = joint->GetComponent<orin::ui::RectTransform>();
                jr->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                jr->SetAnchoredPosition(*shape.joints[j]);
                // Corner n is the template turned by n quarter turns.
                jr->SetLocalEulerZ(-90.0f * static_cast<float>(j));
            }
        }
    }
    for (std::size_t n = shapes.size(); n < m_links.size(); ++n) {
        if (orin::GameObject* root = m_links[n].root.Get()) root->SetActive(false);
    }
    // m_links can hold more links than this pass drew, so the number shown is stored apart.
    m_shownLinks = shapes.size();
}

}  // namespace vela::Timeline3
