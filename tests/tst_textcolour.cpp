// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The colours of the window's texts on light and dark window faces.
#include "ui/textcolour.h"

#include <QTest>

namespace {

// The design's text colours: the question, opt(0), the other options, the headings and values.
const QColor kGreen(0, 128, 0), kBlue(0, 0, 192), kNavy(0, 0, 128), kPurple(192, 0, 192);
const QColor kDesign[] = {kGreen, kBlue, kNavy, kPurple};

} // namespace

class TestTextColour : public QObject {
    Q_OBJECT

private slots:
    void contrastRatioIsTheGuidelinesMeasure() {
        QCOMPARE(ui::contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ui::contrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(ui::contrastRatio(kNavy, kNavy), 1.0);
        // Grey 118 on white, the guidelines' usual example, and the design's green on Qt's own
        // light face, to two places.
        QCOMPARE(qRound(ui::contrastRatio(QColor(118, 118, 118), Qt::white) * 100), 454);
        QCOMPARE(qRound(ui::contrastRatio(kGreen, QColor(239, 239, 239)) * 100), 447);
    }

    void lightFaceKeepsTheDesign_data() {
        QTest::addColumn<QColor>("face");
        QTest::newRow("Qt's light face") << QColor(239, 239, 239);
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("warm light grey") << QColor(246, 245, 244);
        // A face of middling grey on which black still reads better than white.
        QTest::newRow("mid grey, light side") << QColor(118, 118, 118);
    }

    void lightFaceKeepsTheDesign() {
        QFETCH(QColor, face);
        for (QColor design : kDesign)
            QCOMPARE(ui::textColourOn(design, face), design);
    }

    void darkFaceLightensEachHue_data() {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<bool>("roomForHues"); // tints of each hue read on it, told apart
        QTest::newRow("GTK dark") << QColor(50, 50, 50) << true;
        QTest::newRow("Adwaita-Dark") << QColor(53, 53, 53) << true;
        QTest::newRow("blue-grey dark") << QColor(49, 54, 59) << true;
        QTest::newRow("black") << QColor(Qt::black) << true;
        // Barely darker than the mid grey above: only the palest tints reach 4.5 : 1 here.
        QTest::newRow("mid grey, dark side") << QColor(117, 117, 117) << false;
    }

    void darkFaceLightensEachHue() {
        QFETCH(QColor, face);
        QFETCH(bool, roomForHues);
        for (QColor design : kDesign) {
            const QColor shown = ui::textColourOn(design, face);
            const QByteArray what =
                design.name().toLatin1() + " shown as " + shown.name().toLatin1();
            QVERIFY2(ui::contrastRatio(shown, face) >= 4.5, what);
            if (!roomForHues)
                continue;
            QVERIFY2(qAbs(shown.hslHue() - design.hslHue()) <= 2, what);
            QVERIFY2(shown.hslSaturation() >= 250, what); // not washed out to white or grey
        }
        if (roomForHues) // opt(0) stays brighter than the other options
            QVERIFY(ui::textColourOn(kBlue, face).lightness() >
                    ui::textColourOn(kNavy, face).lightness());
    }
};

QTEST_APPLESS_MAIN(TestTextColour)
#include "tst_textcolour.moc"
