#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/kit/art_lru.hpp"

#include <QFile>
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
        QImage large(300, 300, QImage::Format_RGB32);
        large.fill(Qt::red);
        ASSERT_TRUE(large.save(path("al-3_300"), "JPEG"));
    }

    QString path(const char* name) const { return QString::fromStdString((folder / name).native()); }

    std::shared_ptr<const ui::CoverDecode> decoded(const QString& file, QSize drawn) {
        auto decode = cache.load(file, drawn, nullptr);
        for (int round = 0; round < 400 && !decode->done; ++round) {
            QThread::msleep(5);
            cache.tick();
        }
        return decode;
    }

    QColor centre(QmlView& view, const char* name, QPointF within = {20, 20}) {
        QQuickItem* item = view.find(name);
        const QImage shot = view.screenshot();
        const QPointF at = item->mapToScene(within) * view.window().devicePixelRatio();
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

// A thumbnail holds its own pixels, not the file's: the decode is at the size drawn, stepped so
// that a few pixels more or less share it, and never larger than the file.
TEST_F(Covers, DecodeAtTheSizeDrawnWhereTheFileIsLarger) {
    QmlView view(covers,
                 {{"cache", QVariant::fromValue(&cache)}, {"good", path("al-3_300")}, {"bad", QString()}});
    ASSERT_TRUE(wait_until_ready(view, "good"));
    EXPECT_GE(centre(view, "good").red(), 250);  // the file is a JPEG
    const QSize drawn = (QSizeF(40, 40) * view.window().devicePixelRatio()).toSize();
    const auto shown = decoded(path("al-3_300"), drawn);
    EXPECT_EQ(cache.size(), 1u) << "the item asked for the size it is drawn at";
    EXPECT_EQ(shown->image.size(), ui::ArtLru::decode_size(drawn));
    EXPECT_LT(shown->image.width(), 300);

    struct Case {
        QSize drawn;
        QSize decoded;
    };
    for (const Case& c : {Case{{40, 40}, {48, 48}}, Case{{33, 60}, {48, 64}}, Case{{200, 120}, {208, 128}},
                          Case{{400, 400}, {300, 300}}, Case{{400, 100}, {300, 112}}}) {
        const auto decode = decoded(path("al-3_300"), c.drawn);
        ASSERT_TRUE(decode->done);
        EXPECT_EQ(decode->image.size(), c.decoded) << c.drawn.width() << "x" << c.drawn.height();
        const QColor middle = decode->image.pixelColor(decode->image.rect().center());
        EXPECT_GE(middle.red(), 250);
        EXPECT_LE(middle.green(), 5);
    }
    // A file smaller than its box is decoded whole, and a resize within a step decodes nothing new.
    EXPECT_EQ(decoded(path("al-1_300"), {40, 40})->image.size(), QSize(8, 8));
    EXPECT_EQ(decoded(path("al-3_300"), {33, 60}), decoded(path("al-3_300"), {40, 63}));
}

// The disk cache may remove a file while it is decoded (its own eviction, a clear in the settings)
// and write it again under the same path: a file that was gone is not remembered as broken.
TEST_F(Covers, ReadAFileAgainThatWasGoneWhenItWasDecoded) {
    const auto gone = decoded(path("al-4_300"), {40, 40});
    ASSERT_TRUE(gone->done);
    EXPECT_TRUE(gone->image.isNull());
    EXPECT_EQ(cache.size(), 0u);

    ASSERT_TRUE(QFile::copy(path("al-1_300"), path("al-4_300")));
    const auto back = decoded(path("al-4_300"), {40, 40});
    ASSERT_TRUE(back->done);
    EXPECT_EQ(back->image.size(), QSize(8, 8));
    // A file that is there and broken stays remembered.
    EXPECT_EQ(decoded(path("al-2_300"), {40, 40}), decoded(path("al-2_300"), {40, 40}));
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

// The server sent another image of a cover, written over its file: both items showing it take the
// new one, with the old one drawn until it is decoded, and the other cover is left alone.
TEST_F(Covers, ShowTheNewImageOfAFileReplacedUnderTheSamePath) {
    QImage other(8, 8, QImage::Format_RGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(path("al-5_300"), "PNG"));
    QmlView view(
        covers,
        {{"cache", QVariant::fromValue(&cache)}, {"good", path("al-1_300")}, {"bad", path("al-5_300")}});
    ASSERT_TRUE(wait_until_ready(view, "good") && wait_until_ready(view, "again") &&
                wait_until_ready(view, "bad"));

    QImage replaced(8, 8, QImage::Format_RGB32);
    replaced.fill(Qt::yellow);
    ASSERT_TRUE(replaced.save(path("al-1_300"), "PNG"));
    cache.forget(path("al-1_300"));
    EXPECT_TRUE(view.find("good")->property("ready").toBool()) << "no empty box while it decodes";
    for (int round = 0; round < 100 && centre(view, "good") != QColor(Qt::yellow); ++round) view.settle();
    EXPECT_EQ(centre(view, "good"), QColor(Qt::yellow));
    EXPECT_EQ(centre(view, "again"), QColor(Qt::yellow));
    EXPECT_EQ(centre(view, "bad"), QColor(Qt::green));
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(Covers, FillTheirBoxAsItGrowsAndLeaveItWhenTheirSourceGoes) {
    QmlView view(covers,
                 {{"cache", QVariant::fromValue(&cache)}, {"good", path("al-1_300")}, {"bad", QString()}});
    ASSERT_TRUE(wait_until_ready(view, "good"));
    QQuickItem* box = view.find("box-good");
    box->setSize(QSizeF(80, 80));
    view.settle();
    EXPECT_EQ(centre(view, "good", {75, 75}), QColor(Qt::red)) << "the cover stretched over the larger box";
    view.find("good")->setProperty("source", QString());
    view.settle();
    EXPECT_EQ(centre(view, "good", {40, 40}), QColor(0, 0, 255)) << "the box shows once the cover is gone";
}

}  // namespace
}  // namespace vantor::test
