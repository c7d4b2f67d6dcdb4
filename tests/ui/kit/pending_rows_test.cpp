#include "ui/kit/pending_rows.hpp"

#include "support/ui/qml_view.hpp"

#include <QAbstractListModel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTest>

#include <gmock/gmock.h>

// A list model that resets while its view is still making the rows of its cache buffer.

namespace vantor::test {
namespace {

class Numbers : public QAbstractListModel {
  public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_.size(); }
    QVariant data(const QModelIndex& index, int) const override { return rows_.value(index.row()); }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::DisplayRole, "display"}}; }

    void show(int count, const QString& prefix) {
        QStringList rows;
        for (int i = 0; i < count; ++i) rows << prefix + QString::number(i);
        ui::finish_pending_rows(*this);
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    QString at(int row) const { return rows_.value(row); }

  private:
    QStringList rows_;
};

TEST(PendingRows, AResetWhileTheViewMakesItsBufferLeavesNoRowBehind) {
    ensure_gui_application();
    Numbers numbers;
    numbers.show(200, "a");
    QmlView view(R"(
        import QtQuick
        ListView {
            required property var numbers
            objectName: "list"
            width: 300; height: 200
            cacheBuffer: 400
            model: numbers
            delegate: Row {
                required property string display
                width: 300; height: 30
                Repeater { model: 12; Text { text: display } }
            }
        }
    )",
                 {{"numbers", QVariant::fromValue(static_cast<QObject*>(&numbers))}}, {300, 200});
    // As in the program's window, rows of the buffer are made in the background between frames.
    if (!view.engine().incubationController())
        view.engine().setIncubationController(view.window().incubationController());
    // The program's models are made by QML, which gives them their engine.
    QQmlEngine::setContextForObject(&numbers, view.engine().rootContext());
    QQuickItem* list = view.find("list");
    // Without the rows finished first, a reset in the middle of the view's background work warned
    // here within a few dozen rounds.
    QRandomGenerator random(7);
    for (int round = 0; round < 300; ++round) {
        list->setProperty("contentY", random.bounded(3000));
        QTest::qWait(static_cast<int>(random.bounded(12)));
        const int count = std::array{0, 1, 5, 200}[random.bounded(4)];
        numbers.show(count, QString::number(round) + "-");
        ASSERT_EQ(list->property("count").toInt(), count);
    }
    numbers.show(3, "end-");
    view.draw_frame();
    EXPECT_EQ(numbers.at(2), "end-2");
    EXPECT_THAT(view.take_warnings(), testing::IsEmpty());
}

}  // namespace
}  // namespace vantor::test
