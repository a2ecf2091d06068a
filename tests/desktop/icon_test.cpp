// The installed icons, read from their pixels: every size shows the same
// picture (a light page of records with the repeated ones struck out in
// red), so a menu, a panel and a software centre show one program.
#include <QImage>
#include <QTest>

namespace {

struct Shares {
    double light = 0;  // of the opaque pixels: the page
    double red = 0;    // the strikes
    double blue = 0;   // the records
    bool cornerClear = false;
};

Shares sharesOf(const QImage& image) {
    Shares shares;
    int opaque = 0, light = 0, red = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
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
        for (const int size : {16, 24, 32, 48})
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
};

QTEST_GUILESS_MAIN(IconTest)
#include "icon_test.moc"
