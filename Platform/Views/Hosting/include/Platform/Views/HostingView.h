#pragma once

#include <Platform/Views/Layout.h>
#include <Platform/Views/ViewStateStore.h>

#include <QWidget>

#include <memory>

namespace Platform::Views {

/// A Qt widget that shows a view tree (the hosting controller's view): laid out in the
/// widget's size, drawn at its device pixel ratio, drawn again when an asynchronous image
/// of the tree has loaded. A click on a button runs its action; on a link, the
/// environment's `openURL`. Main thread only.
class HostingView : public QWidget {
    Q_OBJECT
public:
    explicit HostingView(View root, QWidget* parent = nullptr);
    ~HostingView() override;

    void setRootView(View root);
    void setEnvironment(EnvironmentValues environment);
    /// The layout of the last paint (tests).
    const Layout& currentLayout();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();

    View m_root;
    EnvironmentValues m_environment;
    std::unique_ptr<ViewStateStore> m_state;
    Layout m_layout;
    bool m_dirty = true;
};

} // namespace Platform::Views
