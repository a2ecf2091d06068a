// The installed icons, read from their pixels: every size shows the same
// picture (a light page of records with the repeated ones struck out in
// red), so a menu, a panel and a software centre show one program.
#include <QImage>
#include <QTest>

#include <cstdlib>

namespace {

struct Shares {
    double light = 0;  // of the opaque pixels: the page
    double red = 0;    // the strikes
    double blue = 0;   // the records
    bool cornerClear = false;
    double blended = 0;  // of the visible pixels: half transparent, or between the drawing's colours
};

// The colours the small drawings are made of.
const QColor palette[] = {QColor(0xfd, 0xfd, 0xfd), QColor(0xe3, 0xe8, 0xee), QColor(0x4a, 0x5a, 0x6a),
                          QColor(0x2f, 0x7a, 0xb8), QColor(0x9b, 0xb7, 0xcf), QColor(0xd9, 0x30, 0x2c)};

bool inPalette(const QColor& colour) {
    for (const QColor& drawn : palette) {
        const int distance = std::abs(colour.red() - drawn.red()) + std::abs(colour.green() - drawn.green()) +
                             std::abs(colour.blue() - drawn.blue());
        if (distance <= 24) return true;
    }
    return false;
}

Shares sharesOf(const QImage& image) {
    Shares shares;
    int opaque = 0, light = 0, red = 0, blue = 0, visible = 0, blended = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() > 0) {
                ++visible;
                if (colour.alpha() < 225 || !inPalette(colour)) ++blended;
            }
            if (colour.alpha() < 200) continue;
            ++opaque;
            if (colour.red() > 215 && colour.green() > 215 && colour.blue() > 215) ++light;
            if (colour.red() > 170 && colour.green() < 100 && colour.blue() < 100) ++red;
            if (colour.blue() > colour.red() + 50) ++blue;
        }
    if (opaque > 0) {
        shares.light = double(light) / opaque;
        shares.red = double(red) / opaque;
        shares.blue = double(blue) / opaque;
    }
    if (visible > 0) shares.blended = double(blended) / visible;
    // A page, not a tile: the top left corner lies outside it.
    shares.cornerClear = image.pixelColor(0, 0).alpha() == 0;
    return shares;
}

}  // namespace

class IconTest : public QObject {
    Q_OBJECT
private slots:
    void everySizeShowsThePage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        const QString icons = QStringLiteral(ICONS_FOLDER);
        for (const int size : {16, 20, 24, 32, 48})
            QTest::newRow(qPrintable(QString::number(size)))
                << icons + "/small/" + QString::number(size) + ".png" << size;
        QTest::newRow("128") << icons + "/org.wpdedup.udalenie_dubley.png" << 128;
    }
    void everySizeShowsThePage() {
        QFETCH(QString, file);
        QFETCH(int, size);
        const QImage image(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QCOMPARE(image.width(), size);
        QCOMPARE(image.height(), size);
        const Shares shares = sharesOf(image.convertToFormat(QImage::Format_ARGB32));
        QVERIFY2(shares.cornerClear, "the corner is painted: a tile, not a page");
        QVERIFY2(shares.light > 0.35, qPrintable(QString("the page is %1 of the picture").arg(shares.light)));
        QVERIFY2(shares.red > 0.02, qPrintable(QString("the strikes are %1 of the picture").arg(shares.red)));
        QVERIFY2(shares.blue > 0.05, qPrintable(QString("the records are %1 of the picture").arg(shares.blue)));
    }
    // The small sizes (20 px for Windows' small icons at 125 %, the others
    // for both systems) are drawn on their own pixel grid: the large
    // drawing scaled down blurs two thirds of its pixels into blends.
    void smallSizesAreSharp_data() {
        QTest::addColumn<QString>("file");
        for (const int size : {16, 20, 24, 32, 48})
            QTest::newRow(qPrintable(QString::number(size)))
                << QStringLiteral(ICONS_FOLDER) + "/small/" + QString::number(size) + ".png";
    }
    void smallSizesAreSharp() {
        QFETCH(QString, file);
        const QImage image(file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        const Shares shares = sharesOf(image.convertToFormat(QImage::Format_ARGB32));
        QVERIFY2(shares.blended < 0.15, qPrintable(QString("%1 of the pixels are blends").arg(shares.blended)));
    }
};

QTEST_GUILESS_MAIN(IconTest)
#include "icon_test.moc"
