// The accent of a playing cover: decoding a 300 px JPEG, reducing it and weighing its hues, as the
// background task does for every new album.

#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"
#include "ui/theme/cover_accent.hpp"

#include <QImage>
#include <QPainter>

namespace vantor::bench {
namespace {

void DeriveTheAccentOfACover(benchmark::State& state) {
    test::ensure_gui_application();
    test::TempHome home;
    // Bands of colour with a soft gradient over them, so that the encoder keeps detail.
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 300);
    gradient.setColorAt(0, QColor(20, 60, 190));
    gradient.setColorAt(0.6, QColor(200, 40, 60));
    gradient.setColorAt(1, QColor(240, 220, 200));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const Path cover = home / "al-1-300";
    image.save(QString::fromStdString(cover.string()), "JPEG", 90);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::derive_cover_accent(cover, 0x141414, true));
    }
    target_ms(state, 10);
}
BENCHMARK(DeriveTheAccentOfACover)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench
