#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/kit/art_lru.hpp"

#include <QImage>
#include <QThread>

#include <gmock/gmock.h>

namespace vantor::test {
namespace {

constexpr const char* covers = R"(
    import QtQuick
    import Vantor
    Row {
        id: row
        required property ArtLru cache
        required property string good
        required property string bad
        spacing: 10
        Rectangle {
            objectName: "box-good"; width: 40; height: 40; color: "#0000ff"
            CoverImage { objectName: "good"; anchors.fill: parent; cache: row.cache; source: row.good }
        }
        Rectangle {
            objectName: "box-again"; width: 40; height: 40; color: "#0000ff"
            CoverImage { objectName: "again"; anchors.fill: parent; cache: row.cache; source: row.good }
        }
        Rectangle {
            objectName: "box-bad"; width: 40; height: 40; color: "#0000ff"
            CoverImage { objectName: "bad"; anchors.fill: parent; cache: row.cache; source: row.bad }
        }
    }
)";

class Covers : public testing::Test {
  protected:
    void SetUp() override {
        ensure_gui_application();
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        // Cover files have no extension; the format comes from the bytes.
        ASSERT_TRUE(red.save(QString::fromStdString((folder / "al-1_300").native()), "PNG"));
        put_file(folder / "al-2_300", "\x89PNG\r\n\x1a\n not a picture at all");
    }

    QColor centre(QmlView& view, const char* name) {
        QQuickItem* item = view.find(name);
        const QImage shot = view.screenshot();
        const QPointF at = item->mapToScene(QPointF(20, 20)) * view.window().devicePixelRatio();
        return shot.pixelColor(at.toPoint());
    }

    bool wait_until_ready(QmlView& view, const char* name) {
        for (int round = 0; round < 100; ++round) {
            if (view.find(name)->property("ready").toBool()) return true;
            view.settle();
        }
        return false;
    }

    TempDir folder;
    ui::ArtLru cache;
};

TEST_F(Covers, DecodeEachFileOnceAndLeaveABrokenOneAnEmptyBox) {
    QmlView view(covers, {{"cache", QVariant::fromValue(&cache)},
                          {"good", QString::fromStdString((folder / "al-1_300").native())},
                          {"bad", QString::fromStdString((folder / "al-2_300").native())}});
    ASSERT_TRUE(wait_until_ready(view, "good"));
    ASSERT_TRUE(wait_until_ready(view, "again"));
    view.settle();
    EXPECT_EQ(cache.size(), 2u);  // the same cover twice is one entry
    EXPECT_EQ(centre(view, "good"), QColor(Qt::red));
    EXPECT_EQ(centre(view, "again"), QColor(Qt::red));
    EXPECT_FALSE(view.find("bad")->property("ready").toBool());
    EXPECT_EQ(centre(view, "bad"), QColor(0, 0, 255));
}

// A cover asked for while a frame is being made shows in that frame, when its decode is done by
// the time the frame's items are drawn: no event has to come between.
TEST_F(Covers, HandADoneDecodeOutAtTheStartOfAFrame) {
    QmlView view(covers, {{"cache", QVariant::fromValue(&cache)}, {"good", QString()}, {"bad", QString()}});
    QQuickItem* good = view.find("good");
    good->setProperty("source", QString::fromStdString((folder / "al-1_300").native()));
    bool ready = false;
    for (int round = 0; round < 200 && !ready; ++round) {
        QThread::msleep(5);
        cache.tick();
        ready = good->property("ready").toBool();
    }
    EXPECT_TRUE(ready);
}

TEST_F(Covers, ForgetEverythingWhenCleared) {
    QmlView view(covers, {{"cache", QVariant::fromValue(&cache)},
                          {"good", QString::fromStdString((folder / "al-1_300").native())},
                          {"bad", QString::fromStdString((folder / "al-2_300").native())}});
    ASSERT_TRUE(wait_until_ready(view, "good"));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(centre(view, "good"), QColor(Qt::red));  // what is on screen stays drawn
}

}  // namespace
}  // namespace vantor::test
