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

    /// Resets to `count` rows, or, when `by_rows`, removes and inserts rows as a list that keeps its
    /// rows in place does.
    void show(int count, const QString& prefix, bool by_rows = false) {
        QStringList rows;
        for (int i = 0; i < count; ++i) rows << prefix + QString::number(i);
        if (!by_rows) {
            ui::finish_pending_rows(*this);
            beginResetModel();
            rows_ = std::move(rows);
            endResetModel();
            return;
        }
        const int before = rows_.size();
        if (count < before) {
            ui::finish_pending_rows(*this);
            beginRemoveRows({}, count, before - 1);
            rows_ = rows;
            endRemoveRows();
        } else if (count > before) {
            beginInsertRows({}, before, count - 1);
            rows_ = rows;
            endInsertRows();
        }
        rows_ = std::move(rows);
        if (const int kept = std::min(before, count); kept > 0) emit dataChanged(index(0), index(kept - 1));
    }
    QString at(int row) const { return rows_.value(row); }

  private:
    QStringList rows_;
};

class PendingRows : public testing::TestWithParam<bool> {};

TEST_P(PendingRows, ResetsAndRemovalsWhileTheViewMakesItsBufferLeaveNoRowBehind) {
    const bool by_rows = GetParam();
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
    for (int round = 0; round < 600; ++round) {
        list->setProperty("contentY", random.bounded(3000));
        QTest::qWait(static_cast<int>(random.bounded(12)));
        const int count = std::array{0, 1, 5, 200}[random.bounded(4)];
        numbers.show(count, QString::number(round) + "-", by_rows);
        ASSERT_EQ(list->property("count").toInt(), count);
    }
    numbers.show(3, "end-", by_rows);
    view.draw_frame();
    EXPECT_EQ(numbers.at(2), "end-2");
    EXPECT_THAT(view.take_warnings(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Changes, PendingRows, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByRows" : "Reset"; });

}  // namespace
}  // namespace vantor::test
