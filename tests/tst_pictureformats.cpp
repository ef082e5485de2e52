// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Checks the committed illustration files byte by byte: the game embeds them
// as they are, so their container formats must be exactly what we ship.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTest>
#include <QtEndian>

namespace {

// Checks the same picture files in two ways: header() takes the raw bytes apart, and decodes() has
// Qt load each file and looks at the resulting image. Both run once per row of pictureTable(),
// which holds the expected values. The small readers below turn the bytes at an offset into
// numbers without checking bounds, so their callers establish first that enough data is there. For
// JPEG, jpegHeaderSegments() does that and gives checkJpeg() a list to search, while checkBmp()
// reads fixed offsets.
QString assetPath(const QString& name) {
    return QStringLiteral(ASSETS_DIR) + QLatin1Char('/') + name;
}

quint16 be16(const QByteArray& data, qsizetype at) {
    return qFromBigEndian<quint16>(data.constData() + at);
}

quint16 le16(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 le32(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

qint32 le32s(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<qint32>(data.constData() + at);
}

struct Segment {
    quint8 marker;
    qsizetype payload; // offset of the bytes after the length field
    int length;        // length field, which counts itself
};

// The marker segments in front of the first scan, where the frame header
// has to be.  Returns an empty list if the segment chain is broken.
QList<Segment> jpegHeaderSegments(const QByteArray& data) {
    QList<Segment> segments;
    // Offset 2 skips the two SOI bytes, which have no length field. A segment of length 16 found
    // there has its payload at 6, and the next marker is expected at 2 + 2 + 16 = 20.
    qsizetype at = 2;
    while (at + 4 <= data.size()) {
        if (quint8(data[at]) != 0xFF)
            return {};
        const quint8 marker = quint8(data[at + 1]);
        const int length = be16(data, at + 2);
        // The length field counts its own two bytes, so anything below 2 is malformed; the second
        // test keeps the payload inside the data.
        if (length < 2 || at + 2 + length > data.size())
            return {};
        segments.append({marker, at + 4, length});
        if (marker == 0xDA) // start of scan
            return segments;
        at += 2 + length;
    }
    return {};
}

} // namespace

class TestPictureFormats : public QObject {
    Q_OBJECT

private:
    // Kept out of the slots section, since Qt Test would otherwise run it as a test of its own.
    void pictureTable() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bitsPerPixel");

        QTest::newRow("pic1 progressive jpeg")
            << "pic1.jpg" << QByteArray("jpeg") << 400 << 303 << 24;
        QTest::newRow("pic2 8-bit palette bmp")
            << "pic2.bmp" << QByteArray("bmp") << 302 << 238 << 8;
        QTest::newRow("pic3 24-bit bmp") << "pic3.bmp" << QByteArray("bmp") << 256 << 192 << 24;
    }

    void checkJpeg(const QByteArray& data, int width, int height) {
        QVERIFY(data.startsWith("\xFF\xD8")); // SOI

        const QList<Segment> segments = jpegHeaderSegments(data);
        QVERIFY2(!segments.isEmpty(), "broken marker chain before the first scan");

        // JFIF: an APP0 segment straight after SOI.
        QCOMPARE(segments.first().marker, quint8(0xE0));
        QVERIFY(segments.first().length >= 16);
        // Five bytes, because the identifier includes its closing zero byte.
        QCOMPARE(data.mid(segments.first().payload, 5), QByteArray("JFIF", 5));

        const Segment* frame = nullptr;
        for (const Segment& s : segments) {
            QVERIFY2(s.marker != 0xC0 && s.marker != 0xC1,
                     "sequential frame header instead of a progressive one");
            if (s.marker == 0xC2) {
                QVERIFY2(!frame, "two frame headers");
                frame = &s;
            }
        }
        QVERIFY2(frame, "no progressive (SOF2) frame header");
        // Length, precision, height, width and component count take 2 + 1 + 2 + 2 + 1 = 8 bytes,
        // and each of the three components adds 3, which gives 17.
        QCOMPARE(frame->length, 8 + 3 * 3);
        QCOMPARE(int(quint8(data[frame->payload])), 8); // sample precision
        QCOMPARE(int(be16(data, frame->payload + 1)), height);
        QCOMPARE(int(be16(data, frame->payload + 3)), width);
        QCOMPARE(int(quint8(data[frame->payload + 5])), 3); // Y, Cb, Cr
    }

    void checkBmp(const QByteArray& data, int width, int height, int bitsPerPixel) {
        // The file header takes 14 bytes and the info header at least 40; the fixed offsets read
        // below all lie inside these 54.
        QVERIFY(data.size() > 54);
        QVERIFY(data.startsWith("BM"));
        QCOMPARE(qsizetype(le32(data, 2)), data.size());

        const quint32 headerSize = le32(data, 14);
        QVERIFY2(headerSize >= 40, "not a Windows bitmap info header");
        QCOMPARE(le32s(data, 18), width);
        QCOMPARE(le32s(data, 22), height); // positive: rows stored bottom-up
        QCOMPARE(le16(data, 26), quint16(1));
        QCOMPARE(int(le16(data, 28)), bitsPerPixel);
        QCOMPARE(le32(data, 30), quint32(0)); // uncompressed

        const quint32 pixelOffset = le32(data, 10);
        if (bitsPerPixel == 8) {
            const quint32 coloursUsed = le32(data, 46);
            // Zero stands for the full palette that 8 bits allow, so both values mean 256 entries.
            QVERIFY2(coloursUsed == 0 || coloursUsed == 256, "palette does not have 256 entries");
            // Four bytes per entry: with a 40-byte info header the pixels start at 14 + 40 + 1024
            // = 1078.
            QCOMPARE(pixelOffset, 14 + headerSize + 256 * 4);
        } else {
            QCOMPARE(pixelOffset, 14 + headerSize);
        }
        // Rows are padded to a multiple of four bytes. For 302 pixels at 8 bits, (2416 + 31) / 32
        // = 76, and times 4 that is 304; 256 pixels at 24 bits take 768 bytes with no padding.
        const qsizetype stride = ((qsizetype(width) * bitsPerPixel + 31) / 32) * 4;
        QVERIFY2(pixelOffset + stride * height <= data.size(),
                 "pixel rows run past the end of the file");
    }

private slots:
    void header_data() { pictureTable(); }

    void header() {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bitsPerPixel);

        QFile f(assetPath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName() + ": " + f.errorString()));
        const QByteArray data = f.readAll();

        // A failed check returns only from the helper, so the helper call has to stay the last
        // step here.
        if (format == "jpeg")
            checkJpeg(data, width, height);
        else
            checkBmp(data, width, height, bitsPerPixel);
    }

    void decodes_data() { pictureTable(); }

    void decodes() {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(int, width);
        QFETCH(int, height);

        QImageReader reader(assetPath(file));
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(width, height));

        // A picture, not a blank: plenty of distinct colours.
        QSet<QRgb> colours;
        // Samples every third pixel both ways; pixel() resolves palette entries to colours, so the
        // 8-bit file is judged like the others.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() >= 32, qPrintable(QString::number(colours.size()) + " colours"));
    }
};

QTEST_GUILESS_MAIN(TestPictureFormats)
#include "tst_pictureformats.moc"
