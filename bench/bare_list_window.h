#pragma once
// The baseline of the chat list's benchmarks: what a plain Qt Quick program does with a list of
// names. A one-line text field over a bare ListView of one-line text rows; each change of the
// field's text filters the names with QString::contains into the view's QStringListModel.

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QStringListModel>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace veltro::bench {

// The names that contain the query, case-insensitively, in their order.
class NameFilter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringListModel* rows READ rows CONSTANT)
public:
    explicit NameFilter(QStringList names) : m_names(std::move(names)) {
        m_rows.setStringList(m_names);
    }
    QStringListModel* rows() { return &m_rows; }
    Q_INVOKABLE void apply(const QString& query);

private:
    QStringList m_names;
    QStringListModel m_rows;
};

class BareListWindow {
public:
    // Throws when the window does not load or is never exposed.
    BareListWindow(const QStringList& names, QSize size, int rowHeight);
    ~BareListWindow();
    BareListWindow(const BareListWindow&) = delete;
    BareListWindow& operator=(const BareListWindow&) = delete;

    QQuickWindow& window() { return *m_window; }
    QQuickItem& queryField() { return *m_field; }
    QQuickItem& list() { return *m_list; }
    // The texts of the rows on screen, top to bottom.
    QStringList rowsOnScreen();

private:
    NameFilter m_filter;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem* m_field = nullptr;
    QQuickItem* m_list = nullptr;
};

}  // namespace veltro::bench
