/*
 * Builds a plain filtered list in a real window from inline QML. Text typed into the field calls
 * NameFilter::apply, which refills the string model that the ListView shows. The constructor
 * returns only after the window is exposed, and then looks up the field and list by object name.
 */
#include "bare_list_window.h"

#include "painted_frames.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kExposeTimeoutMs = 10'000;

// The object names are the lookup keys used further down, so they must change together. Both
// required properties have to be supplied at creation.
constexpr auto kListQml =
    "import QtQuick\n"
    "Rectangle {\n"
    "    id: root\n"
    "    anchors.fill: parent\n"
    "    color: 'white'\n"
    "    required property var filter\n"
    "    required property int rowHeight\n"
    "    TextInput {\n"
    "        id: field\n"
    "        objectName: 'bare_query'\n"
    "        x: 16; width: parent.width - 32; height: 48\n"
    "        verticalAlignment: TextInput.AlignVCenter\n"
    "        font.pixelSize: 16\n"
    "        onTextChanged: root.filter.apply(text)\n"
    "    }\n"
    "    ListView {\n"
    "        objectName: 'bare_list'\n"
    "        anchors { top: field.bottom; left: parent.left; right: parent.right; bottom: "
    "parent.bottom }\n"
    "        clip: true\n"
    "        model: root.filter.rows\n"
    "        delegate: Text {\n"
    "            objectName: 'bare_row'\n"
    "            required property string display\n"
    "            width: ListView.view.width; height: root.rowHeight\n"
    "            leftPadding: 16\n"
    "            verticalAlignment: Text.AlignVCenter\n"
    "            font.pixelSize: 16\n"
    "            text: display\n"
    "        }\n"
    "    }\n"
    "}\n";

}  // namespace

// Filters the full list each time, not the current rows, so shortening the query brings names
// back. With "Anna" and "Bob", "an" leaves "Anna"; an empty query matches both.
void NameFilter::apply(const QString& query) {
    QStringList matching;
    for (const QString& name : std::as_const(m_names)) {
        if (name.contains(query, Qt::CaseInsensitive)) matching << name;
    }
    m_rows.setStringList(matching);
}

BareListWindow::BareListWindow(const QStringList& names, QSize size, int rowHeight)
    : m_filter(names), m_engine(std::make_unique<QQmlEngine>()) {
    QQmlComponent component(m_engine.get());
    component.setData(QByteArray(kListQml), QUrl(QStringLiteral("bare_list.qml")));
    // Stays null when the QML fails to load, in which case the component's error text is thrown.
    m_root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("filter"), QVariant::fromValue<QObject*>(&m_filter)},
         {QStringLiteral("rowHeight"), rowHeight}})));
    if (!m_root) throw std::runtime_error(component.errorString().toStdString());
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    // Sets the visual parent only, which gives anchors.fill its size; m_root still owns the item.
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get(), kExposeTimeoutMs))
        throw std::runtime_error("the bare list's window was never exposed");
    const auto named = [this](const char* key) {
        return findItemUnder(m_root.get(), [key](QQuickItem* item) {
            return item->objectName() == QLatin1String(key);
        });
    };
    m_field = named("bare_query");
    m_list = named("bare_list");
}

// Items go first, while their window and engine still exist. m_filter, which their bindings use,
// is destroyed after this body.
BareListWindow::~BareListWindow() {
    m_root.reset();
    m_window.reset();
    m_engine.reset();
}

// Reads the delegates' text rather than the model, so names scrolled out of view are left out.
QStringList BareListWindow::rowsOnScreen() {
    QStringList texts;
    for (QQuickItem* row : itemsOnScreen(*m_window, QStringLiteral("bare_row")))
        texts << row->property("text").toString();
    return texts;
}

}  // namespace veltro::bench
